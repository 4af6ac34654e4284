import { Link, useSearchParams } from "react-router";
import { ButtonRoot } from "../../frame/kit/Button";
import { EmptyState } from "../../frame/kit/EmptyState";
import { PageContainer } from "../../frame/kit/Page";
import { ToastHost } from "../../frame/kit/ToastHost";
import { CallerDetail, parseCallerId, staffHref } from "../../features/staff";

export function StaffDetailPage() {
  const [params] = useSearchParams();
  const id = parseCallerId(params.get("id"));
  return (
    <ToastHost placement="bottom-center">
      {id === null ? (
        <PageContainer>
          <EmptyState
            size="lg"
            title="Сотрудник не выбран"
            action={
              <ButtonRoot asChild variant="neutral" mode="stroke" size="small">
                <Link to={staffHref.console}>К сотрудникам</Link>
              </ButtonRoot>
            }
          />
        </PageContainer>
      ) : (
        <CallerDetail key={id} id={id} />
      )}
    </ToastHost>
  );
}
