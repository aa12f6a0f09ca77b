// The browser build's figures, in headless chromium (software WebGL2, swiftshader) beside the
// desktop build (headless, llvmpipe), both meant to run on two cores:
//
//   taskset -c 0,1 node bench/web/bench_web.js --page build-web/app --desktop build/app/lacqueria
//
//   first frame    page load (navigation start) to the first frame drawn, warm browser cache
//   makeover       the close-up's frame idle and while one finger rubs, browser and desktop,
//                  and their ratio (goal: at most 2x)
//   download       index.html + .js + .wasm + .data, as is and gzip-compressed
//                  (goals: under 15 MiB and under 6 MiB)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const readline = require('readline');
const { spawn } = require('child_process');
const puppeteer = require(path.join(__dirname, '..', '..', 'tests', 'web', 'node_modules', 'puppeteer-core'));

const arg = (name, fallback) => {
  const i = process.argv.indexOf('--' + name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const pageDir = path.resolve(arg('page', 'build-web/app'));
const desktopBin = path.resolve(arg('desktop', 'build/app/lacqueria'));
const chromium = arg('chromium', process.env.LACQ_CHROMIUM || '/usr/bin/chromium');
const walk = fs.readFileSync(path.join(__dirname, '..', '..', 'assets', 'demo', 'closeup_walk.jsonl'), 'utf8')
  .split('\n').filter(l => l.trim() !== '');
// Up to the close-up, and the script's first rub.
const firstRub = walk.findIndex(l => l.includes('"drag"'));
const toCloseup = walk.slice(0, firstRub);
const rub = walk[firstRub];
const kIdleFrames = 120;

function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(__dirname, '..', '..', 'scripts', 'serve-web.py'), folder, '--port', '0'],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.on('data', c => { const m = /http:\/\/\S+/.exec(c.toString()); if (m) resolve({ server, url: m[0] }); });
    server.on('exit', code => reject(new Error('server stopped ' + code)));
  });
}

// Times `line` in a driver and returns [ms, frames run].
async function timed(send, line) {
  const before = JSON.parse(await send('{"cmd":"frames","n":0}')).frame;
  const t0 = process.hrtime.bigint();
  await send(line);
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  const after = JSON.parse(await send('{"cmd":"frames","n":0}')).frame;
  return [ms, after - before];
}

async function measure(send) {
  for (const l of toCloseup) await send(l);
  await send('{"cmd":"frames","n":30}');
  const [idleMs, idleFrames] = await timed(send, `{"cmd":"frames","n":${kIdleFrames}}`);
  const [rubMs, rubFrames] = await timed(send, rub);
  return { idle: idleMs / idleFrames, rubbing: rubMs / rubFrames };
}

async function desktopFigures() {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lacq-bench-web-'));
  const game = spawn(desktopBin, ['--headless', '--drive', '--data-dir', data], {
    stdio: ['pipe', 'pipe', 'ignore'], cwd: data,
    env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' } });
  const lines = readline.createInterface({ input: game.stdout });
  const waiting = [];
  lines.on('line', l => waiting.shift()(l));
  const send = line => new Promise(r => { waiting.push(r); game.stdin.write(line + '\n'); });
  const figures = await measure(send);
  game.stdin.end();
  fs.rmSync(data, { recursive: true, force: true });
  return figures;
}

async function browserFigures(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lacq-bench-profile-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 540, height: 960 });
    // The first load fills the cache; the second is the warm one measured.
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => Module.lacqFirstFrameMs > 0, { timeout: 60000 });
    const firstFrames = [];
    for (let i = 0; i < 3; ++i) {
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => Module.lacqFirstFrameMs > 0, { timeout: 60000 });
      firstFrames.push(await page.evaluate(() => Module.lacqFirstFrameMs));
    }
    await page.goto(url + '?drive', { waitUntil: 'load' });
    await page.waitForFunction(() => typeof Module.lacqDrive === 'function', { timeout: 60000 });
    // WebGL only queues the drawing; reading a pixel back waits until the GPU process has
    // done all of it, as the desktop's headless present waits for llvmpipe.
    const send = line => page.evaluate(l => {
      const answer = Module.lacqDrive(l);
      const gl = Module.canvas.getContext('webgl2');
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
      return answer;
    }, line);
    const figures = await measure(send);
    figures.firstFrame = firstFrames.sort((a, b) => a - b)[1];
    return figures;
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

function downloadSizes() {
  const files = ['index.html', 'index.js', 'index.wasm', 'index.data'];
  let raw = 0, packed = 0;
  for (const f of files) {
    const bytes = fs.readFileSync(path.join(pageDir, f));
    raw += bytes.length;
    packed += zlib.gzipSync(bytes, { level: 6 }).length;
  }
  return { raw, packed };
}

(async () => {
  const { server, url } = await serve(pageDir);
  try {
    const sizes = downloadSizes();
    const desktop = await desktopFigures();
    const web = await browserFigures(url);
    const MiB = n => (n / 1048576).toFixed(2) + ' MiB';
    const verdict = ok => (ok ? 'within the goal' : 'OVER THE GOAL');
    console.log(`first frame (warm cache, median of 3): ${(web.firstFrame / 1000).toFixed(2)} s  goal < 3 s: ${verdict(web.firstFrame < 3000)}`);
    for (const what of ['idle', 'rubbing']) {
      const ratio = web[what] / desktop[what];
      console.log(`makeover ${what} frame: browser ${web[what].toFixed(2)} ms, desktop ${desktop[what].toFixed(2)} ms, ` +
                  `ratio ${ratio.toFixed(2)}  goal <= 2: ${verdict(ratio <= 2)}`);
    }
    console.log(`download: ${MiB(sizes.raw)} (goal < 15 MiB: ${verdict(sizes.raw < 15 * 1048576)}), ` +
                `${MiB(sizes.packed)} gzip (goal < 6 MiB: ${verdict(sizes.packed < 6 * 1048576)})`);
  } finally {
    server.kill();
  }
})().catch(e => { console.error(e); process.exit(1); });
