// The athlete card's progress chart: the times of one race over the meets' dates as a line, the
// rank standards as labelled horizontal lines, and a table of the same points beside it. Drawn as
// SVG at the width it is given, so its text keeps its size in a narrow window.
import { useEffect, useId, useLayoutEffect, useRef, useState } from "react";
import { formatDate } from "../../draft/names.ts";
import { dateTicks, timeScale, type ChartData, type ChartRace, type Tick } from "../chart.ts";

export interface ProgressChartProps {
  data: ChartData;
  races: readonly ChartRace[];
  onRace: (key: string) => void;
}

const height = 260;
const margin = { top: 16, right: 64, bottom: 34, left: 58 };

/** The width of the element `box` holds, once `shown`. */
function useWidth(fallback: number, shown: boolean) {
  const box = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(fallback);
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const measure = () => {
      const measured = Math.floor(element.getBoundingClientRect().width);
      if (measured > 0) setWidth(measured);
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [shown]);
  return { box, width };
}

/** Set a moment after the first paint: the card shows its times first, then the chart. */
function usePainted() {
  const [painted, setPainted] = useState(false);
  useEffect(() => {
    const timer = setTimeout(() => setPainted(true));
    return () => clearTimeout(timer);
  }, []);
  return painted;
}

export function ProgressChart({ data, races, onRace }: ProgressChartProps) {
  const painted = usePainted();
  const { box, width } = useWidth(640, painted);
  const titleId = useId();
  const selectId = useId();
  const { points, lines } = data;
  const ranked = points.some((point) => point.rank !== "");
  const plotWidth = Math.max(width - margin.left - margin.right, 80);
  const plotHeight = height - margin.top - margin.bottom;
  const times = timeScale([...points.map((point) => point.hundredths), ...lines.map((line) => line.hundredths)]);
  const firstDay = points[0]?.day ?? 0;
  const lastDay = points[points.length - 1]?.day ?? 0;
  const x = (day: number) =>
    margin.left + (lastDay === firstDay ? plotWidth / 2 : ((day - firstDay) / (lastDay - firstDay)) * plotWidth);
  // Faster times stand higher.
  const y = (hundredths: number) => margin.top + ((hundredths - times.low) / (times.high - times.low)) * plotHeight;
  // Date labels that do not overlap: the first starts at its point, the last ends at its own and
  // always has its label, the others are centred.
  const short = plotWidth < 320;
  const labelWidth = short ? 62 : 84;
  const anchorOf = (tick: Tick) =>
    points.length === 1 || firstDay === lastDay
      ? "middle"
      : tick.at === firstDay
        ? "start"
        : tick.at === lastDay
          ? "end"
          : "middle";
  const extent = (tick: Tick) => {
    const at = x(tick.at);
    const anchor = anchorOf(tick);
    return anchor === "start"
      ? [at, at + labelWidth]
      : anchor === "end"
        ? [at - labelWidth, at]
        : [at - labelWidth / 2, at + labelWidth / 2];
  };
  const ticks = dateTicks(points, Math.max(2, Math.floor(plotWidth / labelWidth)), short);
  const lastTick = ticks[ticks.length - 1];
  const dates: Tick[] = [];
  for (const tick of ticks) {
    const before = dates[dates.length - 1];
    if (before && extent(before)[1] > extent(tick)[0]) {
      if (tick !== lastTick) continue;
      dates.pop();
    }
    dates.push(tick);
  }
  const path = points.map((point, index) => `${index === 0 ? "M" : "L"}${x(point.day)},${y(point.hundredths)}`);
  const leftOut = data.leftOut > 0 ? `Не показаны старты без времени или с дисквалификацией: ${data.leftOut}.` : "";

  return (
    <section className="tm-progress" aria-labelledby={titleId}>
      <div className="tm-progress-head">
        <h2 id={titleId} className="tm-subtitle">
          Прогресс
        </h2>
        <label className="tm-progress-race" htmlFor={selectId}>
          <span className="tm-hidden">Дистанция графика</span>
          <select
            id={selectId}
            className="tm-select"
            value={data.race.key}
            onChange={(event) => onRace(event.target.value)}
          >
            {races.map((race) => (
              <option key={race.key} value={race.key}>
                {race.label}
              </option>
            ))}
          </select>
        </label>
        <p className="tm-progress-print">{data.race.label}</p>
      </div>
      {painted && (
        <div className="tm-progress-body">
          <div ref={box} className="tm-progress-plot">
            {points.length === 0 ? (
              <p className="tm-empty-line">На этой дистанции нет результатов со временем.</p>
            ) : (
              <svg
                className="tm-chart"
                width={width}
                height={height}
                viewBox={`0 0 ${width} ${height}`}
                role="img"
                aria-label={`График времени: ${data.race.label}. Точек — ${points.length}; они же в таблице рядом.`}
              >
                {times.ticks.map((tick) => (
                  <g key={tick.at} className="tm-chart-grid">
                    <line x1={margin.left} x2={margin.left + plotWidth} y1={y(tick.at)} y2={y(tick.at)} />
                    <text x={margin.left - 8} y={y(tick.at)} dy="0.32em" textAnchor="end">
                      {tick.text}
                    </text>
                  </g>
                ))}
                {dates.map((tick) => (
                  <text
                    key={tick.at}
                    className="tm-chart-date"
                    x={x(tick.at)}
                    y={height - 10}
                    textAnchor={anchorOf(tick)}
                  >
                    {tick.text}
                  </text>
                ))}
                {lines.map((line) => (
                  <g key={line.label} className="tm-chart-standard">
                    <line
                      x1={margin.left}
                      x2={margin.left + plotWidth}
                      y1={y(line.hundredths)}
                      y2={y(line.hundredths)}
                    />
                    <text x={margin.left + plotWidth + 6} y={y(line.hundredths)} dy="0.32em">
                      {line.label}
                    </text>
                  </g>
                ))}
                <path className="tm-chart-line" d={path.join(" ")} />
                {points.map((point, index) => (
                  <circle key={index} className="tm-chart-point" cx={x(point.day)} cy={y(point.hundredths)} r={4}>
                    <title>{`${formatDate(point.swim.date)} · ${point.swim.meet} · ${point.swim.time}`}</title>
                  </circle>
                ))}
              </svg>
            )}
            {leftOut && <p className="tm-small tm-progress-note">{leftOut}</p>}
          </div>
          {/* Focusable, as it scrolls when the points are many. */}
          <div className="tm-progress-table" tabIndex={0} role="region" aria-label="Точки графика">
            <table className="tm-table">
              <caption className="tm-hidden">{`Результаты графика: ${data.race.label}`}</caption>
              <thead>
                <tr>
                  <th scope="col">Дата</th>
                  <th scope="col">Соревнование</th>
                  <th scope="col">Время</th>
                  {ranked && <th scope="col">Разряд</th>}
                </tr>
              </thead>
              <tbody>
                {points.map((point, index) => (
                  <tr key={index}>
                    <td>{formatDate(point.swim.date)}</td>
                    <td>{point.swim.meet}</td>
                    <td>
                      <span className="tm-time">{point.swim.time}</span>
                    </td>
                    {ranked && <td>{point.rank || "—"}</td>}
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        </div>
      )}
    </section>
  );
}
