// Pictures of the browser build to look at: the consent form, the menu, the whole hand and the
// close-up with a painted nail, at a phone's 540x960 and a landscape 1280x720.
//   node shots.js --page DIR --out DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const puppeteer = require('puppeteer-core');

const arg = (n, f) => { const i = process.argv.indexOf('--' + n); return i > 0 ? process.argv[i + 1] : f; };
const pageDir = path.resolve(arg('page', 'build-web/app'));
const out = path.resolve(arg('out', '.'));
const demo = f => fs.readFileSync(path.join(__dirname, '..', '..', 'assets', 'demo', f), 'utf8').split('\n').filter(l => l.trim());

(async () => {
  const server = spawn('python3', [path.join(__dirname, '..', '..', 'scripts', 'serve-web.py'), pageDir, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise(r => server.stdout.on('data', c => { const m = /http:\/\/\S+/.exec(c.toString()); if (m) r(m[0]); }));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  fs.mkdirSync(out, { recursive: true });
  for (const [w, h] of [[540, 960], [1280, 720]]) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lacq-shots-'));
    const browser = await puppeteer.launch({ executablePath: process.env.LACQ_CHROMIUM || '/usr/bin/chromium', headless: true, args, userDataDir: profile });
    const page = await browser.newPage();
    await page.setViewport({ width: w, height: h });
    const open = async q => {
      await page.goto(url + q, { waitUntil: 'load' });
      await page.waitForFunction(() => typeof Module.lacqDrive === 'function', { timeout: 60000 });
    };
    const send = l => page.evaluate(x => Module.lacqDrive(x), l);
    const shot = name => page.screenshot({ path: path.join(out, `web_${name}_${w}x${h}.png`) });
    await open('?drive');
    const walk = demo('flow_walk.jsonl');
    await send(walk[0]);
    await shot('consent');
    for (const l of walk.slice(1, walk.findIndex(l => l.includes('walk_menu.png')))) await send(l);
    await shot('menu');
    await open('?drive&scene=3');
    const closeup = demo('closeup_walk.jsonl');
    await send('{"cmd":"frames","n":30}');
    await shot('hand');
    // The walk's rub is in a 540x960 window's pixels: it is moved into this window's picture.
    const scale = Math.min(w / 540, h / 960), dx = (w - 540 * scale) / 2, dy = (h - 960 * scale) / 2;
    const fit = l => {
      const c = JSON.parse(l);
      if (c.cmd !== 'drag') return l;
      c.points = c.points.map(([x, y]) => [Math.round(dx + x * scale), Math.round(dy + y * scale)]);
      return JSON.stringify(c);
    };
    for (const l of closeup.slice(0, closeup.findIndex(l => l.includes('"drag"')) + 1)) await send(fit(l));
    await send('{"cmd":"frames","n":10}');
    await shot('closeup');
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  server.kill();
})().catch(e => { console.error(e); process.exit(1); });
