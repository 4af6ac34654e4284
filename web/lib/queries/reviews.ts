import { infiniteQueryOptions, queryOptions, useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { getReviewsSummary, listReviews } from "../apiEndpoints";
import { queryKeys, refreshMs } from "./keys";
import { distinctPages } from "./pages";

export const reviewsSummaryQuery = () =>
  queryOptions({
    queryKey: queryKeys.reviewsSummary(),
    queryFn: getReviewsSummary,
    refetchInterval: refreshMs.reviewsSummary,
  });

export const reviewsQuery = (reasonCode: string | null = null) =>
  infiniteQueryOptions({
    queryKey: queryKeys.reviews(reasonCode),
    queryFn: ({ pageParam }) => listReviews(reasonCode, pageParam),
    initialPageParam: null as string | null,
    getNextPageParam: (last) => last.next_cursor ?? null,
    select: distinctPages,
  });

export const useReviewsSummary = () => useQuery(reviewsSummaryQuery());
export const useReviews = (reasonCode: string | null = null) => useInfiniteQuery(reviewsQuery(reasonCode));
