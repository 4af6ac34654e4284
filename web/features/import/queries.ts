import { queryOptions, useQuery } from "@tanstack/react-query";
import { queryKeys, refreshMs } from "../../lib/queries/keys";
import { listImports } from "./api";

export const importsQuery = () =>
  queryOptions({ queryKey: queryKeys.imports(), queryFn: () => listImports(), refetchInterval: refreshMs.imports });

export const useImports = () => useQuery(importsQuery());
