import { Link } from "react-router";
import { AnimatedNumber } from "../../../frame/kit/AnimatedNumber";
import { ButtonRoot } from "../../../frame/kit/Button";
import { Card } from "../../../frame/kit/Card";
import { LinkButtonRoot } from "../../../frame/kit/LinkButton";
import { Skeleton } from "../../../frame/kit/Skeleton";
import { pluralRu } from "../../../lib/format";
import { staffHref } from "../hrefs";

export function ArchiveCard({ due }: { due: number | undefined }) {
  return (
    <Card className="flex flex-col gap-2 p-4" data-slot="archive-card">
      <div className="flex items-center gap-2">
        <h2 className="text-label-md text-text-strong-950">Архив</h2>
        <LinkButtonRoot asChild variant="primary" size="small" className="ml-auto">
          <Link to={staffHref.archive}>Открыть</Link>
        </LinkButtonRoot>
      </div>
      {due === undefined ? (
        <Skeleton className="h-6 w-1/2" />
      ) : due > 0 ? (
        <div className="flex items-center gap-3">
          <AnimatedNumber value={due} className="text-title-h5 text-success-base" />
          <span className="text-paragraph-sm text-text-sub-600">
            {`${pluralRu(due, "клиента можно вернуть", "клиентов можно вернуть", "клиентов можно вернуть")} в работу`}
          </span>
          <ButtonRoot asChild variant="neutral" mode="stroke" size="xxsmall" className="ml-auto">
            <Link to={`${staffHref.archive}?due=1`}>Вернуть</Link>
          </ButtonRoot>
        </div>
      ) : (
        <p className="text-paragraph-sm text-text-sub-600">
          Вернуть пока некого: «не дозвонились» возвращаются через 60 дней, «не целевой» — через 90.
        </p>
      )}
    </Card>
  );
}
