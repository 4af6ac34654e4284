import type { ComponentProps, ReactNode } from "react";
import { modelVendors, type ModelVendorKey } from "./model/languageModels";
import { TelegramIcon } from "../../frame/kit/TelegramIcon";

export type BrandKey = "yandex" | "twogis" | "whatsapp" | "telegram" | "bothub" | "egrul" | "registry" | "model" | ModelVendorKey;

type IconProps = Omit<ComponentProps<"svg">, "children"> & { size?: number };

// A square brand mark: hidden from screen readers, never focusable, marked
// with its brand key.
function Mark({ brand, size = 16, children, ...rest }: IconProps & { brand: BrandKey; children: ReactNode }) {
  return (
    <svg
      data-slot="brand-icon"
      data-brand={brand}
      width={size}
      height={size}
      viewBox="0 0 16 16"
      aria-hidden="true"
      focusable="false"
      className="shrink-0"
      {...rest}
    >
      {children}
    </svg>
  );
}

export const YandexMapsIcon = (props: IconProps) => (
  <Mark brand="yandex" {...props}>
    <path fill="#FF4433" d="M8 1a5 5 0 0 0-5 5c0 3.6 5 9 5 9s5-5.4 5-9a5 5 0 0 0-5-5z" />
    <circle cx="8" cy="6" r="2" fill="#fff" />
  </Mark>
);

export const TwoGisIcon = (props: IconProps) => (
  <Mark brand="twogis" {...props}>
    <rect width="16" height="16" rx="4" fill="#29B24A" />
    <path
      fill="#fff"
      d="M5 5.2c.6-.8 1.5-1.2 2.5-1.2 1.6 0 2.7 1 2.7 2.3 0 1-.6 1.7-1.8 2.6L7 10.1h3.3V12H4.6v-1.4l2.9-2.4c.8-.7 1.1-1.1 1.1-1.6 0-.6-.5-1-1.1-1-.6 0-1.1.3-1.5.8z"
    />
  </Mark>
);

export const WhatsAppIcon = (props: IconProps) => (
  <Mark brand="whatsapp" {...props}>
    <circle cx="8" cy="8" r="8" fill="#25D366" />
    <path
      fill="#fff"
      d="M8 3.3a4.7 4.7 0 0 0-4 7.1L3.4 12.7l2.4-.6A4.7 4.7 0 1 0 8 3.3zm2.6 6.4c-.1.3-.6.6-.9.6-.2 0-.5.1-1.6-.3a5.5 5.5 0 0 1-2.2-2c-.2-.3-.5-.8-.5-1.3s.3-.8.4-.9c.1-.1.2-.2.3-.2h.3c.1 0 .2 0 .3.3l.4 1c0 .1 0 .2 0 .3l-.2.3-.2.2c-.1.1-.1.2 0 .3.1.2.4.6.8 1 .5.4.9.6 1.1.7.1 0 .2 0 .3-.1l.4-.5c.1-.1.2-.1.3 0l1 .5c.1.1.2.1.2.2 0 0 0 .4-.1.6z"
    />
  </Mark>
);

export const BotHubIcon = (props: IconProps) => (
  <Mark brand="bothub" {...props}>
    <rect width="16" height="16" rx="4" fill="#111827" />
    <rect x="4" y="5.5" width="8" height="6" rx="2" fill="#fff" />
    <circle cx="6.5" cy="8.5" r="0.9" fill="#111827" />
    <circle cx="9.5" cy="8.5" r="0.9" fill="#111827" />
    <rect x="7.4" y="3" width="1.2" height="2.5" rx="0.6" fill="#fff" />
  </Mark>
);

export const EgrulIcon = (props: IconProps) => (
  <Mark brand="egrul" {...props}>
    <rect width="16" height="16" rx="4" fill="#1F4E9C" />
    <path fill="#fff" d="M8 3l4.5 2.2v1H3.5v-1zM4.5 7h1.4v4H4.5zm2.8 0h1.4v4H7.3zm2.8 0h1.4v4h-1.4zM3.5 11.6h9V13h-9z" />
  </Mark>
);

export const RegistryIcon = (props: IconProps) => (
  <Mark brand="registry" {...props}>
    <rect width="16" height="16" rx="4" fill="#0B6BCB" />
    <path fill="#fff" d="M4 4h8v1.5H4zm0 3.2h8v1.5H4zm0 3.3h5v1.5H4z" />
  </Mark>
);

export const TelegramBrandIcon = ({ size = 16, ...rest }: IconProps) => <TelegramIcon size={size} {...rest} />;

// A model vendor's mark: a rounded tile in the vendor's colour (monochrome
// vendors in the text colour) with its initial; a generic chip without one.
export function ModelVendorIcon({ vendor, ...props }: IconProps & { vendor: ModelVendorKey | null }) {
  if (vendor === null) {
    return (
      <Mark brand="model" {...props}>
        <rect x="3" y="3" width="10" height="10" rx="2" fill="none" stroke="currentColor" strokeWidth="1.3" />
        <path stroke="currentColor" strokeWidth="1.3" d="M6 1v2M10 1v2M6 13v2M10 13v2M1 6h2M1 10h2M13 6h2M13 10h2" />
      </Mark>
    );
  }
  const { label, color } = modelVendors[vendor];
  return (
    <Mark brand={vendor} {...props}>
      <rect width="16" height="16" rx="4" fill={color ?? "currentColor"} />
      <text x="8" y="11.5" textAnchor="middle" fontSize="9" fontWeight="700" fill={color ? "#fff" : "var(--color-bg-white-0, #fff)"}>
        {label.charAt(0)}
      </text>
    </Mark>
  );
}

// The mark of a finding's or a card's source, where it has one.
export function SourceIcon({ source, ...props }: IconProps & { source: string }) {
  switch (source) {
    case "yandex":
      return <YandexMapsIcon {...props} />;
    case "2gis":
    case "twogis":
      return <TwoGisIcon {...props} />;
    case "egrul":
      return <EgrulIcon {...props} />;
    case "bothub":
      return <BotHubIcon {...props} />;
    case "dukhless":
    case "telegram":
      return <TelegramBrandIcon {...props} />;
    default:
      return null;
  }
}
