import { useEffect, useRef, useState } from "react";
import { copyText } from "../../frame/kit/copyText";
import { Tooltip } from "../../frame/kit/Tooltip";
import { hostOf, siteRoot } from "./externalLinks";
import { dot } from "./model/text";
import { usePlaceCardToasts } from "./usePlaceCardToasts";

const armedMs = 5000;

// The first press copies the site's address, a second one within a few
// seconds opens the site.
export function SiteButton({ address }: { address: string }) {
  const { notify, open } = usePlaceCardToasts();
  const root = siteRoot(address);
  const host = hostOf(address);
  const [armed, setArmed] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );
  const disarm = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    setArmed(false);
  };
  const click = () => {
    if (armed && root) {
      disarm();
      open(root, "сайт");
      return;
    }
    void copyText(address).then((ok) => {
      if (!ok) {
        notify("Не удалось скопировать", { variant: "error" });
        return;
      }
      if (root) {
        notify(`Адрес скопирован${dot}нажмите ещё раз — откроется сайт`, { variant: "success", duration: armedMs });
        setArmed(true);
        if (timer.current) clearTimeout(timer.current);
        timer.current = setTimeout(disarm, armedMs);
      } else notify("Адрес скопирован", { variant: "success" });
    });
  };
  const tip = armed ? "Нажмите — откроется сайт" : root ? "Первый щелчок — скопировать, второй — открыть" : "Скопировать адрес";
  return (
    <Tooltip content={tip}>
      <button
        type="button"
        data-slot="site-button"
        aria-label={armed ? `Открыть сайт ${host}` : `Скопировать адрес сайта ${host}`}
        onClick={click}
        className="self-start text-paragraph-sm text-primary-base outline-none hover:underline focus-visible:underline"
      >
        {host}
      </button>
    </Tooltip>
  );
}
