import { act, screen } from "@testing-library/react";
import { useLayoutEffect, useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { announceLaunched } from "../../../lib/launchEvents";
import { createQueryClient } from "../../../lib/queries/client";
import { renderFrame } from "../../../frame/__tests__/fakes";
import { ToastHost } from "../../../frame/kit/ToastHost";
import { toggle } from "../selection";
import { useRegistrySelection, type RegistrySelectionState } from "../useRegistrySelection";

type Drawn = RegistrySelectionState & { setIdentity: (identity: string) => void };

// What the hook answered at the last drawing.
const drawn: { state: Drawn | null } = { state: null };
const ids = [1, 2, 3];

function Probe() {
  const [identity, setIdentity] = useState('{"q":"а"}');
  const picked = useRegistrySelection(identity, ids, () => {});
  useLayoutEffect(() => {
    drawn.state = { ...picked, setIdentity };
  }, [picked]);
  return null;
}

function current(): Drawn {
  if (!drawn.state) throw new Error("the page is not drawn");
  return drawn.state;
}

const dropNotices = () => screen.queryAllByText("Выбор сброшен").length;

afterEach(() => {
  drawn.state = null;
});

describe("the register's selection", () => {
  it("starts over for a new query and says so only when companies were chosen", () => {
    renderFrame(
      <ToastHost>
        <Probe />
      </ToastHost>,
      createQueryClient(),
    );
    act(() => current().change((s) => toggle(s, 2)));
    expect([...current().selection.selected]).toEqual([2]);

    act(() => current().setIdentity('{"q":"б"}'));
    expect(current().selection.selected.size).toBe(0);
    expect(dropNotices()).toBe(1);

    act(() => current().setIdentity('{"q":"в"}'));
    expect(dropNotices()).toBe(1);

    act(() => current().change((s) => toggle(s, 3)));
    act(() => current().setIdentity('{"q":"б"}'));
    expect(current().selection.selected.size).toBe(0);
    expect(dropNotices()).toBe(2);
  });

  it("clears a selection launched as it is, and keeps one that differs", () => {
    renderFrame(
      <ToastHost>
        <Probe />
      </ToastHost>,
      createQueryClient(),
    );
    act(() => current().change((s) => toggle(toggle(s, 1), 3)));
    act(() => announceLaunched([3], null));
    expect([...current().selection.selected].sort()).toEqual([1, 3]);
    expect(current().justLaunched).toBe(false);

    act(() => announceLaunched([3, 1], null));
    expect(current().selection.selected.size).toBe(0);
    expect(current().justLaunched).toBe(true);
  });
});
