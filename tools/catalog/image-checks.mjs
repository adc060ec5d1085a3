// Checks of the catalogue's images that the pinned image set once failed: a placeholder glyph
// taken for a drawn flag, and one emoji's image filed under another.

import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

// "ZZ" is a region code that no country will ever get: a font that shapes it to one glyph shows
// that glyph (Noto: a flag with a question mark) for every flag it does not have.
const NEVER_A_FLAG = '\u{1F1FF}\u{1F1FF}';

// The glyph id, as hb-shape prints it, of the font's placeholder flag; null when it has none.
export function placeholderFlagGlyph(fontFile) {
    const output = execFileSync(
        'hb-shape',
        [`--font-file=${fontFile}`, '--no-glyph-names', '--no-positions', '--no-clusters', '--no-advances', NEVER_A_FLAG],
        { encoding: 'utf8' },
    ).trim();
    const glyphs = output.slice(1, -1).split('|');
    return glyphs.length === 1 && glyphs[0] !== '0' ? glyphs[0] : null;
}

// emoji-datasource-google 16.0.0 files Saudi Arabia's flag under Sark (1f1e8-1f1f6): these take
// OpenMoji's image, whatever the Google set holds for them.
const OPENMOJI_INSTEAD = new Set(['1f1e8-1f1f6']);

// OpenMoji's SVG for `key` where the Google image is known to be wrong; null otherwise.
export function correctedImage(key, openmojiFiles, openmojiImagesDir) {
    if (!OPENMOJI_INSTEAD.has(key)) return null;
    const svg = `${key.toUpperCase()}.svg`;
    return openmojiFiles.has(svg) ? { svg: path.join(openmojiImagesDir, svg) } : null;
}

// Emoji that share one image by design: territories that fly another's flag, and the families
// that Noto draws alike.
export const SHARED_BY_DESIGN = [
    ['1f1e6-1f1fa', '1f1ed-1f1f2'], // Australia; Heard & McDonald Islands
    ['1f1e7-1f1fb', '1f1f3-1f1f4', '1f1f8-1f1ef'], // Bouvet Island; Norway; Svalbard & Jan Mayen
    ['1f1e8-1f1f5', '1f1eb-1f1f7', '1f1f2-1f1eb'], // Clipperton Island; France; St. Martin
    ['1f1e9-1f1ec', '1f1ee-1f1f4'], // Diego Garcia; British Indian Ocean Territory
    ['1f1ea-1f1e6', '1f1ea-1f1f8'], // Ceuta & Melilla; Spain
    ['1f1fa-1f1f2', '1f1fa-1f1f8'], // U.S. Outlying Islands; United States
    ['1f468-200d-1f466', '1f9d1-200d-1f9d2'],
    ['1f468-200d-1f466-200d-1f466', '1f9d1-200d-1f9d2-200d-1f9d2'],
    ['1f468-200d-1f468-200d-1f466', '1f46a-fe0f', '1f9d1-200d-1f9d1-200d-1f9d2'],
    ['1f468-200d-1f468-200d-1f466-200d-1f466', '1f9d1-200d-1f9d1-200d-1f9d2-200d-1f9d2'],
];

function sharedByDesign(keys, groups) {
    return groups.some((group) => keys.every((key) => group.includes(key)));
}

// The groups of keys whose image files hold the same bytes, though not by design, each in key
// order. `images`: [key, file] pairs.
export function identicalImages(images, groups = SHARED_BY_DESIGN) {
    const byDigest = new Map();
    for (const [key, file] of images) {
        const digest = createHash('sha256').update(fs.readFileSync(file)).digest('hex');
        if (!byDigest.has(digest)) byDigest.set(digest, new Set());
        byDigest.get(digest).add(key);
    }
    return [...byDigest.values()]
        .map((keys) => [...keys].sort())
        .filter((keys) => keys.length > 1 && !sharedByDesign(keys, groups))
        .sort((a, b) => a[0].localeCompare(b[0]));
}

// One emoji's image filed under another shows the wrong emoji: every emoji's image is compared,
// copied into the catalogue or not. What is wrong, or null.
export function identicalImagesProblem(entries, findImage) {
    const images = entries.flatMap((entry) => {
        const image = findImage(entry.key, entry.data.char);
        return image ? [[entry.key, image.png ?? image.svg]] : [];
    });
    const identical = identicalImages(images);
    if (!identical.length) return null;
    return `different emoji with identical images: ${identical.map((keys) => keys.join(' = ')).join('; ')}`;
}
