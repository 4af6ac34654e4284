import { createContext, useContext } from "react";

// Whether the start page's failure notice stands above the cards: its
// «Повторить» asks every card's query again, so a card without data then
// needs no retry of its own.
export const PageNoticeShown = createContext(false);

export const usePageNoticeShown = () => useContext(PageNoticeShown);
