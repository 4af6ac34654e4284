import { Activity, ArrowDownUp, Bell, Inbox, LayoutGrid, Plus, Search, SlidersHorizontal } from "lucide-react";
import { useState } from "react";
import { ApiError } from "../../lib/apiError";
import { AlertIcon, AlertRoot } from "../../frame/kit/Alert";
import { BadgeRoot } from "../../frame/kit/Badge";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { Card, CardHeader, CardIcon } from "../../frame/kit/Card";
import { CompactButtonIcon, CompactButtonRoot } from "../../frame/kit/CompactButton";
import { ContactPresenceIcons } from "../../frame/kit/ContactPresenceIcons";
import { DividerRoot } from "../../frame/kit/Divider";
import { EmptyState } from "../../frame/kit/EmptyState";
import { InlineNotice, QueryErrorNotice } from "../../frame/kit/InlineNotice";
import { PageContainer, PageStatsCard, PageToolbar, PageToolbarSearch } from "../../frame/kit/Page";
import { StatCells } from "../../frame/kit/StatCells";
import { StatusBadge } from "../../frame/kit/Status";
import { Table, TableBody, TableCaption, TableCell, TableHead, TableHeader, TableRow, TableRowDivider } from "../../frame/kit/Table";
import { alertStatuses, alertVariants, Section, statCells } from "./GalleryParts";

// The kit view's messages, tables and cards, and the page frame.
export function KitDisplays() {
  const [search, setSearch] = useState("ромашка");
  return (
    <>
      <Section title="Сообщения">
        {alertVariants.map((variant) => (
          <div key={variant} className="grid grid-cols-5 gap-3">
            {alertStatuses.map((status) => (
              <AlertRoot key={status} variant={variant} status={status}>
                <AlertIcon as={Bell} />
                {`${variant} ${status}`}
              </AlertRoot>
            ))}
          </div>
        ))}
        <div className="grid grid-cols-3 gap-3">
          {(["xsmall", "small", "large"] as const).map((size) => (
            <AlertRoot key={size} size={size} variant="lighter" status="warning">
              <AlertIcon as={Bell} />
              Размер {size}
            </AlertRoot>
          ))}
        </div>
        <div className="grid grid-cols-2 gap-3">
          <InlineNotice tone="information" action={{ label: "Подключение", to: "/connection" }}>
            Данные обновятся через минуту
          </InlineNotice>
          <InlineNotice tone="success">Готово</InlineNotice>
          <QueryErrorNotice error={new ApiError(0, "timed out", "timeout")} onRetry={() => {}} />
          <QueryErrorNotice error={new ApiError(0, "connect failed", "offline")} onRetry={() => {}} retrying />
        </div>
        <div className="grid grid-cols-3 gap-4">
          <DividerRoot />
          <DividerRoot variant="line-spacing" />
          <DividerRoot variant="line-text">или</DividerRoot>
          <DividerRoot variant="content">
            <BadgeRoot>сегодня</BadgeRoot>
          </DividerRoot>
          <DividerRoot variant="text">Раздел</DividerRoot>
          <DividerRoot variant="solid-text">Полоса</DividerRoot>
        </div>
      </Section>

      <Section title="Таблица и карточки">
        <Card>
          <Table>
            <TableHeader>
              <TableRow>
                <TableHead>Компания</TableHead>
                <TableHead>ИНН</TableHead>
                <TableHead>Контакты</TableHead>
                <TableHead>Состояние</TableHead>
              </TableRow>
            </TableHeader>
            <TableBody>
              <TableRow>
                <TableCell>«Ромашка»</TableCell>
                <TableCell className="tabular-nums">7707083893</TableCell>
                <TableCell>
                  <ContactPresenceIcons mobile email telegram />
                </TableCell>
                <TableCell>
                  <StatusBadge tone="success" label="Найдено" />
                </TableCell>
              </TableRow>
              <TableRowDivider />
              <TableRow>
                <TableCell>«Василёк»</TableCell>
                <TableCell className="tabular-nums">7812014560</TableCell>
                <TableCell>
                  <ContactPresenceIcons mobile={false} email />
                </TableCell>
                <TableCell>
                  <StatusBadge tone="information" label="В работе" live />
                </TableCell>
              </TableRow>
            </TableBody>
            <TableCaption>Две компании</TableCaption>
          </Table>
        </Card>
        <div className="grid grid-cols-3 gap-4">
          <Card>
            <CardHeader>
              <CardIcon as={Activity} />
              <span className="text-label-sm">Карточка</span>
            </CardHeader>
            <p className="selectable text-paragraph-sm text-text-sub-600">Текст, который можно выделить.</p>
          </Card>
          <EmptyState size="sm" variant="card" icon={Inbox} title="Пусто" description="Здесь появятся запуски" />
          <EmptyState
            size="md"
            variant="card"
            icon={Search}
            title="Ничего не нашлось"
            description="Попробуйте другой запрос"
            action={
              <ButtonRoot size="xsmall" mode="stroke" variant="neutral">
                Сбросить
              </ButtonRoot>
            }
          />
        </div>
      </Section>

      <Section title="Страница">
        <PageContainer className="p-0">
          <div className="flex flex-col gap-4">
            <PageToolbar
              back={{ to: "/collect", label: "Гео сбор" }}
              title="Кофейни · Казань"
              search={<PageToolbarSearch value={search} onValueChange={setSearch} />}
              filters={
                <ButtonRoot size="xxsmall" mode="stroke" variant="neutral">
                  <ButtonIcon as={SlidersHorizontal} />
                  Фильтры
                </ButtonRoot>
              }
              sort={
                <ButtonRoot size="xxsmall" mode="ghost" variant="neutral">
                  <ButtonIcon as={ArrowDownUp} />
                  Сортировка
                </ButtonRoot>
              }
              views={
                <CompactButtonRoot aria-label="Плитка">
                  <CompactButtonIcon as={LayoutGrid} />
                </CompactButtonRoot>
              }
              action={
                <ButtonRoot size="xxsmall">
                  <ButtonIcon as={Plus} />
                  Добавить
                </ButtonRoot>
              }
            />
            <PageStatsCard header={<span className="text-label-md">Шапка страницы</span>} stats={<StatCells cells={statCells} />} />
            <StatCells variant="card" cells={statCells.slice(0, 3)} />
          </div>
        </PageContainer>
      </Section>
    </>
  );
}
