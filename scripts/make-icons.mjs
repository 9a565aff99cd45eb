#!/usr/bin/env node
// Writes the brand mark (site/brand-mark.svg) and its PNG renderings from one drawing:
// three terracotta stripes on the canvas colour. Run after changing the drawing; the output is committed.
import { writeFileSync } from "node:fs";
import { deflateSync } from "node:zlib";

const site = new URL("../site/", import.meta.url);
const size = 64;
const corner = 12;
const canvas = [0xf7, 0xf6, 0xf2];
const accent = [0xbb, 0x43, 0x29];
const stripes = [
  { x: 10, y: 14, width: 36, height: 8 },
  { x: 14, y: 28, width: 36, height: 8 },
  { x: 18, y: 42, width: 36, height: 8 },
];

const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${size} ${size}" width="${size}" height="${size}">
  <rect width="${size}" height="${size}" rx="${corner}" fill="#f7f6f2"/>
${stripes.map((s) => `  <rect x="${s.x}" y="${s.y}" width="${s.width}" height="${s.height}" rx="2" fill="#bb4329"/>`).join("\n")}
</svg>
`;

function insideRounded(x, y, left, top, width, height, radius) {
  if (x < left || y < top || x > left + width || y > top + height) return false;
  const cx = Math.min(Math.max(x, left + radius), left + width - radius);
  const cy = Math.min(Math.max(y, top + radius), top + height - radius);
  return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2;
}

// RGBA pixels, each averaged over 4×4 samples of the drawing. An opaque rendering fills the corners
// too (touch icons are rounded by the system, which shows transparent corners black).
function render(pixels, opaque) {
  const scale = size / pixels;
  const data = Buffer.alloc(pixels * pixels * 4);
  const samples = 4;
  for (let py = 0; py < pixels; py++) {
    for (let px = 0; px < pixels; px++) {
      let covered = 0;
      let stripe = 0;
      for (let sy = 0; sy < samples; sy++) {
        for (let sx = 0; sx < samples; sx++) {
          const x = (px + (sx + 0.5) / samples) * scale;
          const y = (py + (sy + 0.5) / samples) * scale;
          if (!insideRounded(x, y, 0, 0, size, size, opaque ? 0 : corner)) continue;
          covered++;
          if (stripes.some((s) => insideRounded(x, y, s.x, s.y, s.width, s.height, 2))) stripe++;
        }
      }
      const at = (py * pixels + px) * 4;
      for (let c = 0; c < 3; c++) {
        data[at + c] = covered ? Math.round((canvas[c] * (covered - stripe) + accent[c] * stripe) / covered) : 0;
      }
      data[at + 3] = Math.round((covered * 255) / (samples * samples));
    }
  }
  return data;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}

function png(pixels, opaque) {
  const rgba = render(pixels, opaque);
  const rows = Buffer.alloc(pixels * (pixels * 4 + 1));
  for (let y = 0; y < pixels; y++) {
    rgba.copy(rows, y * (pixels * 4 + 1) + 1, y * pixels * 4, (y + 1) * pixels * 4);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(pixels, 0);
  header.writeUInt32BE(pixels, 4);
  header[8] = 8; // bit depth
  header[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(rows, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

writeFileSync(new URL("brand-mark.svg", site), svg);
for (const [name, pixels, opaque] of [
  ["favicon-32.png", 32, false],
  ["apple-touch-icon.png", 180, true],
  ["icon-192.png", 192, false],
  ["icon-512.png", 512, false],
]) {
  writeFileSync(new URL(name, site), png(pixels, opaque));
}
