import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import { usePrefersReducedMotion } from "../../frame/kit/usePrefersReducedMotion";
import { backWave, frontWave, waveSurface, type WaveLayer } from "./overviewRules";

const liquid = "#9947EB";
const view = { width: 321, height: 190 };
const bowl = { cx: 160.5, cy: 91, r: 70 };
const layers: readonly { wave: WaveLayer; opacity: number; slot: string }[] = [
  { wave: backWave, opacity: 0.55, slot: "flask-back" },
  { wave: frontWave, opacity: 0.8, slot: "flask-front" },
];

export function surfacePath(progress: number, t: number, layer: WaveLayer): string {
  const points = waveSurface(progress, t, layer);
  const line = points.map(([x, y], i) => `${i === 0 ? "M" : "L"}${x.toFixed(2)} ${y.toFixed(2)}`).join(" ");
  return `${line} L230.5 161 L90.5 161 Z`;
}

// Where the picture stands in a box of `width` × `height`: scaled to fit whole and centred,
// as the SVG layers place their view box.
export function fitView(width: number, height: number): { scale: number; x: number; y: number } {
  const scale = Math.min(width / view.width, height / view.height);
  return { scale, x: (width - view.width * scale) / 2, y: (height - view.height * scale) / 2 };
}

// Moves the two wave layers once per animation frame on a canvas between the flask and its
// captions. Changing SVG paths every frame costs style, layout and paint of the picture, about a
// quarter of a core at idle; a canvas frame costs next to nothing. The SVG paths draw frame 0,
// all that reduced motion shows.
function useWaves(canvas: RefObject<HTMLCanvasElement | null>, progress: number, run: boolean) {
  const level = useRef(progress);
  const t = useRef(0);
  const draw = useCallback(
    (frame: number) => {
      const element = canvas.current;
      const context = element?.getContext("2d");
      if (!element || !context) return;
      const ratio = window.devicePixelRatio || 1;
      const width = Math.round(element.clientWidth * ratio);
      const height = Math.round(element.clientHeight * ratio);
      if (element.width !== width || element.height !== height) {
        element.width = width;
        element.height = height;
      }
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.clearRect(0, 0, width, height);
      const fit = fitView(width, height);
      context.setTransform(fit.scale, 0, 0, fit.scale, fit.x, fit.y);
      context.save();
      context.beginPath();
      context.arc(bowl.cx, bowl.cy, bowl.r, 0, 2 * Math.PI);
      context.clip();
      context.fillStyle = liquid;
      for (const layer of layers) {
        // The same outline as `surfacePath`, without a path text to write and parse each frame.
        context.beginPath();
        for (const [x, y] of waveSurface(level.current, frame, layer.wave)) context.lineTo(x, y);
        context.lineTo(230.5, 161);
        context.lineTo(90.5, 161);
        context.closePath();
        context.globalAlpha = layer.opacity;
        context.fill();
      }
      context.restore();
    },
    [canvas],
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
    };
  }, [run, draw]);
}

const layerClass = "absolute inset-0 size-full";

export function Flask({ progress, caption, sub }: { progress: number; caption: string; sub: string | null }) {
  const reduced = usePrefersReducedMotion();
  const canvas = useRef<HTMLCanvasElement>(null);
  useWaves(canvas, progress, !reduced);
  const clipId = "bothub-flask-clip";
  const captionSize = caption.length > 4 ? 20 : 28;
  const captionY = 91 + (sub ? -5 : 0) + captionSize / 3;
  const viewBox = `0 0 ${view.width} ${view.height}`;
  return (
    <div
      role="img"
      aria-label={sub ? `${caption} · ${sub}` : caption}
      data-slot="bothub-flask"
      data-level={progress}
      className="group/flask relative h-full max-h-48 w-full transition-[filter] duration-300 hover:drop-shadow-[0_0_18px_rgba(153,71,235,0.35)]"
    >
      <div className="absolute inset-0 origin-center group-hover/flask:animate-[heart-beat_0.8s_ease-in-out_infinite] motion-reduce:animate-none">
        <svg viewBox={viewBox} className={layerClass} aria-hidden="true">
          <defs>
            <clipPath id={clipId}>
              <circle cx={bowl.cx} cy={bowl.cy} r={bowl.r} />
            </clipPath>
          </defs>
          <circle cx={bowl.cx} cy={bowl.cy} r={bowl.r} className="fill-bg-weak-50 stroke-stroke-soft-200" strokeWidth="2" />
          {reduced && (
            <g clipPath={`url(#${clipId})`}>
              {layers.map((layer) => (
                <path
                  key={layer.slot}
                  d={surfacePath(progress, 0, layer.wave)}
                  fill={liquid}
                  opacity={layer.opacity}
                  data-slot={layer.slot}
                />
              ))}
            </g>
          )}
        </svg>
        {!reduced && <canvas ref={canvas} className={layerClass} aria-hidden="true" data-slot="flask-liquid" />}
        <svg viewBox={viewBox} className={layerClass} aria-hidden="true">
          <text x="160.5" y={captionY} textAnchor="middle" fontSize={captionSize} className="fill-text-strong-950 font-medium">
            {caption}
          </text>
          {sub && (
            <text x="160.5" y={captionY + 18} textAnchor="middle" fontSize={11} className="fill-text-sub-600">
              {sub}
            </text>
          )}
        </svg>
      </div>
    </div>
  );
}
