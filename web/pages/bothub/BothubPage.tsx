import { MethodPage } from "../../features/methods";

export function BothubPage() {
  return <MethodPage method="bothub" />;
}
