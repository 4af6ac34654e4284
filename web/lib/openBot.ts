import { useCallback, useState } from "react";
import { invokeNative, isNativeShell } from "./bridge";
import { lookupBotLink } from "./linkHosts";

// Opens the lookup bot in Telegram: inside the shell through its link rules,
// in a browser by following the link.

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
