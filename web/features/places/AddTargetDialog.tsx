import { MapPinPlus } from "lucide-react";
import { useState } from "react";
import { useNavigate } from "react-router";
import { ApiError, errorText, failureTitle } from "../../lib/apiError";
import { groupBusinessTypes, targetIdempotencyKey } from "./model/newTarget";
import { useBusinessTypes, useCities, useCreateTarget } from "./queries";
import type { PlacesTarget } from "../../lib/records";
import { busyLabel, ButtonRoot } from "../../frame/kit/Button";
import { useHeldFailures } from "../../frame/kit/QueryFailure";
import { InlineNotice } from "../../frame/kit/InlineNotice";
import { LabelRoot } from "../../frame/kit/Label";
import { ModalBody, ModalContent, ModalFooter, ModalHeader, ModalRoot } from "../../frame/kit/Modal";
import { SelectContent, SelectGroup, SelectGroupLabel, SelectItem, SelectRoot, SelectTrigger, SelectValue } from "../../frame/kit/Select";
import { Skeleton } from "../../frame/kit/Skeleton";
import { CityPicker } from "./CityPicker";
import { detailPath } from "./targetPaths";

const existsText = "Такой сбор уже есть";
const listHeight = 448;

function AddTargetForm({
  targets,
  close,
  setSending,
}: {
  targets: readonly PlacesTarget[];
  close: () => void;
  setSending: (sending: boolean) => void;
}) {
  const navigate = useNavigate();
  const cities = useCities();
  const types = useBusinessTypes();
  const create = useCreateTarget();
  const [city, setCity] = useState("");
  const [chosenType, setType] = useState("");
  const [failure, setFailure] = useState<string | null>(null);

  // The only type there is counts as chosen.
  const onlyType = types.data?.length === 1 ? types.data[0]?.code : undefined;
  const type = chosenType || (onlyType ?? "");

  // A failure stays drawn while "Повторить" asks again.
  const [citiesFailure, typesFailure] = useHeldFailures([cities, types]);
  const loadFailed = Boolean(citiesFailure || typesFailure);
  const loaded = Boolean(cities.data && types.data);
  const existing = city && type ? targets.find((t) => t.city_code === city && t.business_type_code === type) : undefined;
  const sending = create.isPending;
  const canAdd = Boolean(city && type) && !existing && loaded && !sending;

  const retry = () => {
    void cities.refetch();
    void types.refetch();
  };

  const add = () => {
    if (!canAdd) return;
    setFailure(null);
    setSending(true);
    create.mutate(
      { cityCode: city, businessTypeCode: type, idempotencyKey: targetIdempotencyKey(city, type) },
      {
        onSuccess: () => close(),
        onError: (error) =>
          setFailure(error instanceof ApiError && error.status === 409 ? existsText : errorText(error, "Сбор не добавился")),
        onSettled: () => setSending(false),
      },
    );
  };

  const choose = (setter: (value: string) => void) => (value: string) => {
    setFailure(null);
    setter(value);
  };

  return (
    <>
      <ModalBody className="flex flex-col gap-4">
        <div className="flex flex-col gap-1">
          <LabelRoot htmlFor="new-target-city">Город</LabelRoot>
          {cities.isPending && !citiesFailure ? (
            <Skeleton className="h-10" />
          ) : (
            <CityPicker
              id="new-target-city"
              cities={cities.data ?? []}
              value={city}
              onValueChange={choose(setCity)}
              disabled={loadFailed || sending}
            />
          )}
        </div>
        <div className="flex flex-col gap-1">
          <LabelRoot htmlFor="new-target-type">Вид бизнеса</LabelRoot>
          {types.isPending && !typesFailure ? (
            <Skeleton className="h-10" />
          ) : (
            <SelectRoot value={type} onValueChange={choose(setType)} disabled={loadFailed || sending}>
              <SelectTrigger id="new-target-type">
                <SelectValue placeholder="Выберите вид" />
              </SelectTrigger>
              <SelectContent maxHeight={listHeight}>
                {groupBusinessTypes(types.data ?? []).map((group, i) => (
                  <SelectGroup key={group.label ?? `group-${i}`}>
                    {group.label && <SelectGroupLabel>{group.label}</SelectGroupLabel>}
                    {group.types.map((t) => (
                      <SelectItem key={t.code} value={t.code}>
                        {t.label}
                      </SelectItem>
                    ))}
                  </SelectGroup>
                ))}
              </SelectContent>
            </SelectRoot>
          )}
        </div>
        {loadFailed && (
          <InlineNotice tone="error" action={{ label: "Повторить", onClick: retry, busy: cities.isFetching || types.isFetching }}>
            {failureTitle(citiesFailure ?? typesFailure, "Список не загрузился")}
          </InlineNotice>
        )}
        {existing && (
          <InlineNotice
            tone="warning"
            action={{
              label: "Открыть",
              onClick: () => {
                close();
                void navigate(detailPath(existing.id));
              },
            }}
          >
            {existsText}
          </InlineNotice>
        )}
        {!existing && failure && <InlineNotice tone="error">{failure}</InlineNotice>}
      </ModalBody>
      <ModalFooter>
        <ButtonRoot variant="neutral" mode="stroke" size="small" className="flex-1" disabled={sending} onClick={close}>
          Отмена
        </ButtonRoot>
        <ButtonRoot
          variant="primary"
          mode="filled"
          size="small"
          className="flex-1"
          busy={sending}
          disabled={!canAdd && !sending}
          onClick={add}
        >
          {sending ? busyLabel : "Добавить"}
        </ButtonRoot>
      </ModalFooter>
    </>
  );
}

export interface AddTargetDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  targets: readonly PlacesTarget[];
}

// The choices live only while the dialog is open; while a target is being
// sent nothing closes it.
export function AddTargetDialog({ open, onOpenChange, targets }: AddTargetDialogProps) {
  const [sending, setSending] = useState(false);
  const stay = (event: Event) => {
    if (sending) event.preventDefault();
  };
  return (
    <ModalRoot open={open} onOpenChange={(next) => (sending ? undefined : onOpenChange(next))}>
      {open && (
        <ModalContent
          className="max-w-[440px]"
          showClose={!sending}
          onEscapeKeyDown={stay}
          onPointerDownOutside={stay}
          onInteractOutside={stay}
        >
          <ModalHeader icon={MapPinPlus} title="Новый сбор" description="Робот соберёт места с карт и найдёт директоров" />
          <AddTargetForm targets={targets} close={() => onOpenChange(false)} setSending={setSending} />
        </ModalContent>
      )}
    </ModalRoot>
  );
}
