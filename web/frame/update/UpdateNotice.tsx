import { Suspense, useEffect, useState } from "react";
import { errorText } from "../../lib/apiError";
import { invokeNative, isNativeShell, listenNative, updateEvents } from "../../lib/bridge";
import { lazyNamed } from "../../lib/lazyNamed";
import { onUpdateEvent, outcomeShownMs, pendingRelease, type Notice } from "./updateNotice";

const UpdateNoticeCard = lazyNamed(() => import("./UpdateNoticeCard"), "UpdateNoticeCard");

// Follows the shell's update events while mounted and asks once for a release
// that finished downloading before the page loaded.
function useUpdateNotice(): [Notice, (notice: Notice) => void] {
  const [notice, setNotice] = useState<Notice>(null);

  useEffect(() => {
    if (!isNativeShell()) return;
    let mounted = true;
    const unsubscribes: Array<() => void> = [];
    for (const event of updateEvents) {
      listenNative(event, (payload) => setNotice((current) => onUpdateEvent(current, event, payload))).then(
        (unsubscribe) => {
          if (mounted) unsubscribes.push(unsubscribe);
          else unsubscribe();
        },
        () => {
          // Without this subscription the notice misses one kind of event.
        },
      );
    }
    void invokeNative("updates_pending", {})
      .catch(() => null)
      .then((answer) => {
        const release = pendingRelease(answer);
        if (mounted && release) setNotice(release);
      });
    return () => {
      mounted = false;
      unsubscribes.forEach((unsubscribe) => unsubscribe());
    };
  }, []);

  // The outcome of a check goes away by itself; a newer notice restarts the count.
  useEffect(() => {
    if (notice?.kind !== "latest" && notice?.kind !== "failed") return;
    const timer = setTimeout(() => setNotice(null), outcomeShownMs);
    return () => clearTimeout(timer);
  }, [notice]);

  return [notice, setNotice];
}

// The card in the bottom right corner; inside the shell only.
export function UpdateNotice() {
  const [notice, setNotice] = useUpdateNotice();
  if (!isNativeShell()) return null;

  const install = (version: string) => {
    setNotice({ kind: "installing", version });
    invokeNative("updates_install", {}).catch((failure: unknown) => {
      setNotice({ kind: "failed", message: errorText(failure, "Обновление не встало") });
    });
  };

  return (
    <div
      role="status"
      aria-live="polite"
      data-slot="update-notice"
      className="pointer-events-none fixed right-4 bottom-4 z-[60] flex w-[22rem] max-w-[calc(100vw-2rem)] justify-end"
    >
      {notice && (
        <Suspense fallback={null}>
          <UpdateNoticeCard notice={notice} onInstall={install} onClose={() => setNotice(null)} />
        </Suspense>
      )}
    </div>
  );
}
