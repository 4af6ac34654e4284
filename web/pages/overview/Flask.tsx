import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { usePrefersReducedMotion } from "../../frame/kit/usePrefersReducedMotion";
import { backWave, frontWave, waveSurface, type WaveLayer } from "./overviewRules";

const liquid = "#9947EB";

export function surfacePath(progress: number, t: number, layer: WaveLayer): string {
  const points = waveSurface(progress, t, layer);
  const line = points.map(([x, y], i) => `${i === 0 ? "M" : "L"}${x.toFixed(2)} ${y.toFixed(2)}`).join(" ");
  return `${line} L230.5 161 L90.5 161 Z`;
}

// Moves the two wave layers once per animation frame. The frames write the paths
// themselves: a re-render per frame would cost the page a tenth of a core at idle.
// React draws frame 0 (all that reduced motion shows), so the picture is whole
// before the first frame and whenever motion stops.
function useWaves(back: RefObject<SVGPathElement | null>, front: RefObject<SVGPathElement | null>, progress: number, run: boolean) {
  const level = useRef(progress);
  const t = useRef(0);
  const draw = useCallback(
    (frame: number) => {
      back.current?.setAttribute("d", surfacePath(level.current, frame, backWave));
      front.current?.setAttribute("d", surfacePath(level.current, frame, frontWave));
    },
    [back, front],
  );
  // A new level shows at the running frame before the page paints, not at frame 0.
  useLayoutEffect(() => {
    level.current = progress;
    if (run) draw(t.current);
  }, [progress, run, draw]);
  useEffect(() => {
    if (!run) return;
    let frame = requestAnimationFrame(function step() {
      t.current += 1;
      draw(t.current);
      frame = requestAnimationFrame(step);
    });
    return () => {
      cancelAnimationFrame(frame);
      t.current = 0;
      draw(0);
    };
  }, [run, draw]);
}

export function Flask({ progress, caption, sub }: { progress: number; caption: string; sub: string | null }) {
  const reduced = usePrefersReducedMotion();
  const back = useRef<SVGPathElement>(null);
  const front = useRef<SVGPathElement>(null);
  useWaves(back, front, progress, !reduced);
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
          <path ref={back} d={surfacePath(progress, 0, backWave)} fill={liquid} opacity={0.55} data-slot="flask-back" />
          <path ref={front} d={surfacePath(progress, 0, frontWave)} fill={liquid} opacity={0.8} data-slot="flask-front" />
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
