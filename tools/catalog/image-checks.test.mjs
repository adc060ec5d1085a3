// The image checks on the pinned image sets themselves: the Sark image they got wrong, the flags
// that are shared by design, and the placeholder flag of the system's colour font.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { correctedImage, identicalImages, placeholderFlagGlyph } from './image-checks.mjs';

const modules = path.join(path.dirname(fileURLToPath(import.meta.url)), 'node_modules');
const google = path.join(modules, 'emoji-datasource-google', 'img', 'google', '64');
const openmoji = path.join(modules, 'openmoji', 'color', 'svg');
const installed = fs.existsSync(google) && fs.existsSync(openmoji);
const skip = installed ? false : 'run build.sh once to install the npm packages';

const googleImage = (key) => [key, path.join(google, `${key}.png`)];
const sark = '1f1e8-1f1f6';
const saudiArabia = '1f1f8-1f1e6';

test('Google files Saudi Arabia under Sark, and the check names both', { skip }, () => {
    const images = [googleImage(saudiArabia), googleImage(sark), googleImage('1f1fa-1f1f8')];
    assert.deepEqual(identicalImages(images), [[sark, saudiArabia]]);
});

test("Sark takes OpenMoji's image, which is no other flag's", { skip }, () => {
    const corrected = correctedImage(sark, new Set(fs.readdirSync(openmoji)), openmoji);
    assert.equal(corrected.svg, path.join(openmoji, '1F1E8-1F1F6.svg'));
    assert.deepEqual(identicalImages([googleImage(saudiArabia), [sark, corrected.svg]]), []);
    assert.equal(correctedImage(saudiArabia, new Set(fs.readdirSync(openmoji)), openmoji), null);
});

test("flags shared by design pass, a stranger among them does not", { skip }, () => {
    const australia = googleImage('1f1e6-1f1fa');
    const heardIsland = googleImage('1f1ed-1f1f2');
    assert.deepEqual(identicalImages([australia, heardIsland]), []);
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'image-checks-'));
    try {
        const copy = path.join(work, 'copy.png');
        fs.copyFileSync(australia[1], copy);
        assert.deepEqual(identicalImages([australia, heardIsland, ['1f600', copy]]), [
            ['1f1e6-1f1fa', '1f1ed-1f1f2', '1f600'],
        ]);
    } finally {
        fs.rmSync(work, { recursive: true, force: true });
    }
});

const fontFile = (() => {
    try {
        return execFileSync('fc-match', ['-f', '%{file}', 'emoji:lang=und-zsye:color=true'], {
            encoding: 'utf8',
        });
    } catch {
        return null;
    }
})();

test('the font shapes every region without a flag to its placeholder', { skip: !fontFile && 'no colour font' }, () => {
    const shaped = (text) =>
        execFileSync(
            'hb-shape',
            [`--font-file=${fontFile}`, '--no-glyph-names', '--no-positions', '--no-clusters', '--no-advances', text],
            { encoding: 'utf8' },
        ).trim();
    const placeholder = placeholderFlagGlyph(fontFile);
    assert.notEqual(placeholder, null);
    assert.equal(shaped('\u{1F1F6}\u{1F1F6}'), `[${placeholder}]`);
    assert.notEqual(shaped('\u{1F1F8}\u{1F1E6}'), `[${placeholder}]`);
});
