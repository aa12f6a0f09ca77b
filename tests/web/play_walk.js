// Plays command scripts in the browser build (Debian's chromium, headless, software WebGL2) and
// in the desktop build, line for line, and compares the answers. Then reloads the page and
// checks that the saved state came back from IndexedDB.
//
//   node play_walk.js --page DIR --desktop BIN --out DIR SCRIPT[@SCENE]...
//   [--chromium PATH] (else $LACQ_CHROMIUM, else chromium on PATH)
// SCRIPT@3 starts the game at build index 3 (--scene 3, ?scene=3) for that script.
//
// Exit status 0 when every answer matches (or differs only for a reason named below) and the
// saved keys survive the reload; every difference is printed with its line.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn, spawnSync } = require('child_process');
const puppeteer = require('puppeteer-core');

function parseArgs(argv) {
  const o = { scripts: [] };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--page' || a === '--desktop' || a === '--out' || a === '--chromium') o[a.slice(2)] = argv[++i];
    else o.scripts.push(a);
  }
  if (!o.page || !o.desktop || !o.out || o.scripts.length === 0) {
    console.error('usage: play_walk.js --page DIR --desktop BIN --out DIR SCRIPT...');
    process.exit(2);
  }
  for (const k of ['page', 'desktop', 'out']) o[k] = path.resolve(o[k]);
  o.scripts = o.scripts.map(s => {
    const m = /^(.*)@(\d+)$/.exec(s);
    return m ? { file: path.resolve(m[1]), scene: m[2] } : { file: path.resolve(s), scene: null };
  });
  return o;
}

function findChromium(given) {
  const named = given || process.env.LACQ_CHROMIUM;
  if (named) return named;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  return null;
}

function scriptLines(file) {
  return fs.readFileSync(file, 'utf8').split('\n').map(l => l.replace(/\r$/, '')).filter(l => l.trim() !== '');
}

// Where the two builds may rightly answer differently, and why.
function explainDifference(command, desktop, browser) {
  const d = JSON.parse(desktop), b = JSON.parse(browser);
  if (command.cmd === 'screenshot' && d.ok && b.ok) return 'a screenshot names a file in each build\'s own folder';
  if (command.cmd === 'log' && d.ok && b.ok) return 'the log holds each platform\'s own start-up lines (display, audio driver, worker threads)';
  return null;
}

function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(__dirname, '..', '..', 'scripts', 'serve-web.py'), folder, '--port', '0'],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.on('data', chunk => {
      const m = /http:\/\/[^\s]+/.exec(chunk.toString());
      if (m) resolve({ server, url: m[0] });
    });
    server.on('exit', code => reject(new Error('the page server stopped: ' + code)));
  });
}

async function openPage(browser, url, scene) {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960 });
  page.on('pageerror', e => console.log('page error: ' + e.message));
  await page.goto(url + '?drive' + (scene ? '&scene=' + scene : ''), { waitUntil: 'load' });
  await page.waitForFunction(() => typeof Module !== 'undefined' && typeof Module.lacqDrive === 'function',
                             { timeout: 60000 });
  return page;
}

// Empties the saved state, in the page and in IndexedDB.
async function clearSave(page) {
  await page.evaluate(() => new Promise(r => {
    for (const f of FS.readdir('/save')) if (f !== '.' && f !== '..' && FS.isFile(FS.stat('/save/' + f).mode)) FS.unlink('/save/' + f);
    FS.syncfs(false, () => r());
  }));
}

async function drive(page, line) {
  return page.evaluate(l => Module.lacqDrive(l), line);
}

async function main() {
  const o = parseArgs(process.argv.slice(2));
  const chromium = findChromium(o.chromium);
  if (!chromium) { console.error('no chromium on PATH (set LACQ_CHROMIUM)'); process.exit(1); }
  fs.mkdirSync(o.out, { recursive: true });
  const { server, url } = await serve(o.page);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lacq-web-profile-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
  // Chromium's sandbox refuses to start as root; an ordinary user keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
  let failures = 0;
  try {
    for (const script of o.scripts) {
      const name = path.basename(script.file, '.jsonl');
      const lines = scriptLines(script.file);
      const scene = script.scene ? ['--scene', script.scene] : [];
      const data = fs.mkdtempSync(path.join(os.tmpdir(), 'lacq-web-desktop-'));
      const run = spawnSync(o.desktop, ['--headless', '--drive', '--data-dir', data, ...scene], {
        input: lines.join('\n') + '\n', cwd: o.out, encoding: 'utf8', maxBuffer: 64 << 20,
        env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' } });
      if (run.error) throw run.error;
      const desktop = run.stdout.split('\n').filter(l => l !== '');
      if (desktop.length !== lines.length) {
        console.log(`${name}: the desktop build answered ${desktop.length} of ${lines.length} lines`);
        ++failures;
        continue;
      }
      // A fresh page: the saved state of an earlier script is cleared first.
      let page = await openPage(browser, url, script.scene);
      await clearSave(page);
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => typeof Module.lacqDrive === 'function', { timeout: 60000 });
      let same = 0, explained = 0, refused = 0;
      for (let i = 0; i < lines.length; ++i) {
        const answer = await drive(page, lines[i]);
        if (!JSON.parse(answer).ok) ++refused;
        if (answer === desktop[i]) { ++same; continue; }
        const why = explainDifference(JSON.parse(lines[i]), desktop[i], answer);
        if (why) { ++explained; continue; }
        ++failures;
        console.log(`${name}:${i + 1}: ${lines[i]}\n  desktop: ${desktop[i]}\n  browser: ${answer}`);
      }
      console.log(`${name}: ${same} answers the same, ${explained} different for a named reason, of ${lines.length}` +
                  ` (${refused} commands refused)`);
      // Every command of these walks is meant to work: a refused one means the walk went astray.
      if (refused) ++failures;
      await page.screenshot({ path: path.join(o.out, `web_${name}_end.png`) });

      // The game saves when it goes to the background, as a hidden tab does; the copy to
      // IndexedDB follows that save. A reload then finds the same keys.
      const before = JSON.parse(await drive(page, '{"cmd":"background"}')) && JSON.parse(await drive(page, '{"cmd":"prefs"}'));
      await page.waitForFunction(() => !Module.lacqSyncing && Module.lacqSaves > 0, { timeout: 20000 });
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => typeof Module.lacqDrive === 'function', { timeout: 60000 });
      const after = JSON.parse(await drive(page, '{"cmd":"prefs"}'));
      const lost = Object.keys(before.prefs).filter(k => JSON.stringify(before.prefs[k]) !== JSON.stringify(after.prefs[k]));
      const consent = await page.evaluate(() => FS.readdir('/save').filter(f => f.startsWith('consent')));
      if (lost.length) { ++failures; console.log(`${name}: after the reload these keys differ: ${lost.join(', ')}`); }
      else console.log(`${name}: all ${Object.keys(before.prefs).length} saved keys came back after the reload (consent files: ${consent.join(', ') || 'none'})`);
      // A script that answers the consent form leaves the answer saved.
      if (lines.some(l => l.includes('"consentAccept"')) && consent.length === 0) { ++failures; console.log(`${name}: the consent answer did not survive the reload`); }
      await page.close();
    }
    // The page as a player meets it: the browser's own frame loop, and a finger on the
    // consent form's ACCEPT (where the 540x960 picture has it) answers it.
    {
      const page = await browser.newPage();
      await page.setViewport({ width: 540, height: 960, hasTouch: true, isMobile: true });
      await page.goto(url, { waitUntil: 'load' });
      await page.waitForFunction(() => Module.lacqFirstFrameMs > 0, { timeout: 60000 });
      await clearSave(page);
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => Module.lacqFirstFrameMs > 0, { timeout: 60000 });
      await new Promise(r => setTimeout(r, 3000));
      await page.touchscreen.tap(380, 575);
      const answered = await page.waitForFunction(() => FS.readdir('/save').includes('consent.json'), { timeout: 20000 })
        .then(() => true, () => false);
      await page.screenshot({ path: path.join(o.out, 'web_touch_consent.png') });
      if (!answered) { ++failures; console.log('touch: a finger on ACCEPT did not answer the consent form'); }
      else console.log('touch: a finger on ACCEPT answered the consent form');
      await page.close();
    }
  } finally {
    await browser.close();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.exit(failures ? 1 : 0);
}

main().catch(e => { console.error(e); process.exit(1); });
