import { MethodPage } from "../../features/methods";

export function DyxlessPage() {
  return <MethodPage method="telegram" />;
}
