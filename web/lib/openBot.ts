import { useCallback, useState } from "react";
import { invokeNative, isNativeShell } from "./bridge";

// The lookup bot in Telegram. Its user name is a build setting, the same one
// the shell is built with, so the shell lets exactly this link through.
export const lookupBotUsername = import.meta.env.VITE_ARKVEL_LOOKUP_BOT_USERNAME || "dyxless_bot";
export const lookupBotLink = `tg://resolve?domain=${lookupBotUsername}`;
export const lookupBotHandle = `@${lookupBotUsername}`;

export interface OpenBot {
  openBot: () => void;
  // True from the first call on.
  opened: boolean;
  // True when the shell refused to open the link: the texts then name the bot.
  showHandle: boolean;
}

export function useOpenBot(): OpenBot {
  const [opened, setOpened] = useState(false);
  const [showHandle, setShowHandle] = useState(false);
  const openBot = useCallback(() => {
    setOpened(true);
    if (!isNativeShell()) {
      window.location.assign(lookupBotLink);
      return;
    }
    invokeNative("open_url", { url: lookupBotLink }).then(
      () => setShowHandle(false),
      () => setShowHandle(true),
    );
  }, []);
  return { openBot, opened, showHandle };
}
