import { MethodPage } from "../../frame/method/MethodPage";

export function BothubPage() {
  return <MethodPage method="bothub" />;
}
