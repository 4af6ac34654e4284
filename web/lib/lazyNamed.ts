import { lazy, type ComponentType, type LazyExoticComponent } from "react";

// A component whose code loads the first time it is drawn, from a named export:
// what the first frame never shows stays out of the first script.
export function lazyNamed<P extends object, K extends string>(
  load: () => Promise<Record<K, ComponentType<P>>>,
  name: K,
): LazyExoticComponent<ComponentType<P>> {
  return deferred(load, name).Component;
}

export interface Deferred<P extends object> {
  Component: LazyExoticComponent<ComponentType<P>>;
  // Starts loading ahead of the first draw; the draw then finds the code in.
  load: () => Promise<ComponentType<P>>;
}

export function deferred<P extends object, K extends string>(load: () => Promise<Record<K, ComponentType<P>>>, name: K): Deferred<P> {
  let loading: Promise<ComponentType<P>> | undefined;
  const loaded = () => (loading ??= load().then((module) => module[name]));
  return { Component: lazy(async () => ({ default: await loaded() })), load: loaded };
}
