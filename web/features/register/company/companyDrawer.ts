import { createContext, useContext } from "react";

// What any screen uses to show a company's card. The provider owns the open id.
export interface CompanyDrawerApi {
  open: (companyId: number) => void;
  close: () => void;
  openId: number | null;
}

export const CompanyDrawerContext = createContext<CompanyDrawerApi | null>(null);

export function useCompanyDrawer(): CompanyDrawerApi {
  const api = useContext(CompanyDrawerContext);
  if (!api) throw new Error("useCompanyDrawer: нет CompanyDrawerProvider");
  return api;
}
