// Small text pieces every part of the places model uses.

import { pluralRu } from "../../../lib/format";

export const dot = " · ";

export const upperFirst = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export const two = (n: number) => String(n).padStart(2, "0");

export const placesWord = (n: number) => pluralRu(n, "место", "места", "мест");

export const hasOwn = (record: object, key: string) => Object.prototype.hasOwnProperty.call(record, key);
