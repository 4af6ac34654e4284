import { useId, type ComponentProps } from "react";

export type TelegramIconProps = Omit<ComponentProps<"svg">, "children"> & { size?: number };

// The Telegram mark: a blue disc with a white paper plane. Each drawing has its
// own gradient id, so several on one page do not share one.
export function TelegramIcon({ size = 24, ...rest }: TelegramIconProps) {
  const gradient = `telegram-${useId().replace(/:/g, "")}`;
  return (
    <svg
      data-slot="telegram-icon"
      data-brand="telegram"
      width={size}
      height={size}
      viewBox="0 0 24 24"
      aria-hidden="true"
      focusable="false"
      {...rest}
    >
      <defs>
        <linearGradient id={gradient} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#2AABEE" />
          <stop offset="1" stopColor="#229ED9" />
        </linearGradient>
      </defs>
      <circle cx="12" cy="12" r="12" fill={`url(#${gradient})`} />
      <path
        fill="#fff"
        d="M5.43 11.87c3.5-1.52 5.83-2.53 7-3.02 3.33-1.39 4.02-1.63 4.47-1.64.1 0 .32.02.47.14.12.1.15.23.17.33.02.1.04.31.02.48-.18 1.9-.96 6.5-1.36 8.63-.17.9-.5 1.2-.82 1.23-.7.06-1.22-.46-1.9-.9-1.05-.69-1.64-1.12-2.66-1.79-1.18-.78-.41-1.2.26-1.9.18-.18 3.23-2.96 3.29-3.21 0-.03.01-.15-.06-.21-.07-.06-.17-.04-.25-.02-.1.02-1.78 1.13-5.03 3.33-.48.33-.91.49-1.3.48-.43-.01-1.25-.24-1.86-.44-.75-.24-1.34-.37-1.29-.79.03-.21.32-.43.87-.65z"
      />
    </svg>
  );
}
