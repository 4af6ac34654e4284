import { MethodPage } from "../../frame/method/MethodPage";

export function DyxlessPage() {
  return <MethodPage method="telegram" />;
}
