import { keepPreviousData, queryOptions, useQuery } from "@tanstack/react-query";
import { getBirthdayCalendar } from "../apiEndpoints";
import { freshMs, queryKeys, refreshMs } from "./keys";

export const birthdaysQuery = (days = 7) =>
  queryOptions({
    queryKey: queryKeys.birthdays(days),
    queryFn: () => getBirthdayCalendar(days),
    refetchInterval: refreshMs.birthdays,
    refetchOnWindowFocus: true,
    staleTime: freshMs.birthdays,
    placeholderData: keepPreviousData,
  });

export const useBirthdays = (days = 7) => useQuery(birthdaysQuery(days));
