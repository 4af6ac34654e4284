import { useEffect, useState } from "react";
import { usePrefersReducedMotion } from "../../frame/kit/usePrefersReducedMotion";
import { backWave, frontWave, waveSurface, type WaveLayer } from "./overviewRules";

const liquid = "#9947EB";

function surfacePath(progress: number, t: number, layer: WaveLayer): string {
  const points = waveSurface(progress, t, layer);
  const line = points.map(([x, y], i) => `${i === 0 ? "M" : "L"}${x.toFixed(2)} ${y.toFixed(2)}`).join(" ");
  return `${line} L230.5 161 L90.5 161 Z`;
}

// Counts animation frames while motion is allowed.
function useFrames(run: boolean): number {
  const [t, setT] = useState(0);
  useEffect(() => {
    if (!run) {
      setT(0);
      return;
    }
    let frame = requestAnimationFrame(function step() {
      setT((n) => n + 1);
      frame = requestAnimationFrame(step);
    });
    return () => cancelAnimationFrame(frame);
  }, [run]);
  return t;
}

export function Flask({ progress, caption, sub }: { progress: number; caption: string; sub: string | null }) {
  const reduced = usePrefersReducedMotion();
  const t = useFrames(!reduced);
  const clipId = "bothub-flask-clip";
  const captionSize = caption.length > 4 ? 20 : 28;
  const captionY = 91 + (sub ? -5 : 0) + captionSize / 3;
  return (
    <svg
      viewBox="0 0 321 190"
      role="img"
      aria-label={sub ? `${caption} · ${sub}` : caption}
      data-slot="bothub-flask"
      data-level={progress}
      className="group/flask h-full max-h-48 w-full transition-[filter] duration-300 hover:drop-shadow-[0_0_18px_rgba(153,71,235,0.35)]"
    >
      <defs>
        <clipPath id={clipId}>
          <circle cx="160.5" cy="91" r="70" />
        </clipPath>
      </defs>
      <g className="origin-center group-hover/flask:animate-[heart-beat_0.8s_ease-in-out_infinite] motion-reduce:animate-none">
        <circle cx="160.5" cy="91" r="70" className="fill-bg-weak-50 stroke-stroke-soft-200" strokeWidth="2" />
        <g clipPath={`url(#${clipId})`}>
          <path d={surfacePath(progress, t, backWave)} fill={liquid} opacity={0.55} />
          <path d={surfacePath(progress, t, frontWave)} fill={liquid} opacity={0.8} />
        </g>
        <text x="160.5" y={captionY} textAnchor="middle" fontSize={captionSize} className="fill-text-strong-950 font-medium">
          {caption}
        </text>
        {sub && (
          <text x="160.5" y={captionY + 18} textAnchor="middle" fontSize={11} className="fill-text-sub-600">
            {sub}
          </text>
        )}
      </g>
    </svg>
  );
}
