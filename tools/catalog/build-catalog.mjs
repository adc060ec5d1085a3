#!/usr/bin/env node
// Builds a Marblequill catalogue folder (manifest.json + emojis/<code point>.png) from the
// pinned npm packages emojibase-data (names, keywords, groups, skin tones) and
// emoji-datasource-google (64-pixel images).
//
// Usage: node build-catalog.mjs [--only <key,key,...>] [--images <key,key,...>] <output folder>
//   --only    keep just these manifest keys (and the categories that hold them)
//   --images  copy images for just these keys (default: every emoji in the manifest)
//
// The output depends only on the package contents: same packages, same bytes.

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const modules = path.join(here, 'node_modules');
const emojibaseDir = path.join(modules, 'emojibase-data');
const datasourceDir = path.join(modules, 'emoji-datasource-google');
const imagesDir = path.join(datasourceDir, 'img', 'google', '64');

const SKIN_TONE_MODIFIERS = ['1f3fb', '1f3fc', '1f3fd', '1f3fe', '1f3ff'];
const VARIATION_SELECTOR_16 = 'fe0f';
const SHORTCODE_SETS = ['emojibase', 'github'];

// How each emojibase group shows in the tab bar: a representative emoji (its manifest key),
// an SF-style symbol name and the Adwaita emoji category icon the tab falls back to.
const tabStyle = (icon, sfSymbol, adwaitaCategory) => ({
    icon,
    sfSymbol,
    sfSymbolFallback: `emoji-${adwaitaCategory}-symbolic`,
});
const CATEGORY_STYLES = {
    'smileys-emotion': tabStyle('1f600', 'face.smiling', 'people'),
    'people-body': tabStyle('1f44b', 'hand.wave', 'body'),
    'animals-nature': tabStyle('1f43b', 'leaf', 'nature'),
    'food-drink': tabStyle('1f354', 'fork.knife', 'food'),
    'travel-places': tabStyle('1f697', 'car', 'travel'),
    activities: tabStyle('26bd-fe0f', 'soccerball', 'activities'),
    objects: tabStyle('1f4a1', 'lightbulb', 'objects'),
    symbols: tabStyle('1f523', 'number', 'symbols'),
    flags: tabStyle('1f3c1', 'flag', 'flags'),
};
const SKIPPED_GROUPS = new Set(['component']);

function fail(message) {
    console.error(`build-catalog: ${message}`);
    process.exit(1);
}

function parseArguments(args) {
    const options = { outDir: null, only: null, images: null };
    for (let i = 0; i < args.length; i++) {
        const arg = args[i];
        if (arg === '--only' || arg === '--images') {
            const list = args[++i];
            if (!list) fail(`${arg} needs a comma-separated list of code points`);
            options[arg.slice(2)] = new Set(list.split(',').map((key) => key.trim().toLowerCase()));
        } else if (arg.startsWith('-')) {
            fail(`unknown option ${arg}`);
        } else if (options.outDir === null) {
            options.outDir = path.resolve(arg);
        } else {
            fail(`unexpected argument ${arg}`);
        }
    }
    if (options.outDir === null) {
        fail('usage: build-catalog.mjs [--only keys] [--images keys] <output folder>');
    }
    return options;
}

function readJson(file) {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
}

function packageVersion(dir) {
    return readJson(path.join(dir, 'package.json')).version;
}

// The release date of the image set, from its change log ("## 2025-09-24 : v16.0.0").
function datasourceReleaseDate(version) {
    const changes = fs.readFileSync(path.join(datasourceDir, 'CHANGES.md'), 'utf8');
    const escaped = version.replace(/\./g, '\\.');
    const match = changes.match(new RegExp(`^## (\\d{4}-\\d{2}-\\d{2}) : v${escaped}\\s*$`, 'm'));
    if (!match) fail(`no release date for emoji-datasource-google ${version} in CHANGES.md`);
    return match[1];
}

function loadSources() {
    if (!fs.existsSync(emojibaseDir) || !fs.existsSync(imagesDir)) {
        fail(`npm packages missing under ${modules}; run npm ci in ${here}`);
    }
    const english = path.join(emojibaseDir, 'en');
    const shortcodeTables = SHORTCODE_SETS.map((set) =>
        readJson(path.join(english, 'shortcodes', `${set}.json`)),
    );
    return {
        emojibaseVersion: packageVersion(emojibaseDir),
        datasourceVersion: packageVersion(datasourceDir),
        emojis: readJson(path.join(english, 'data.json')),
        groups: readJson(path.join(english, 'messages.json')).groups,
        shortcodeTables,
        imageFiles: fs.readdirSync(imagesDir).filter((file) => file.endsWith('.png')).sort(),
    };
}

function codepointsOf(text) {
    return [...text]
        .map((scalar) => scalar.codePointAt(0).toString(16).padStart(4, '0'))
        .join('-');
}

function withoutVariationSelectors(key) {
    return key
        .split('-')
        .filter((part) => part !== VARIATION_SELECTOR_16)
        .join('-');
}

// The client tones an emoji by appending a modifier to its key. Only emoji whose every toned
// form in the data is exactly that are offered tones: appending to a joiner sequence
// (technologist, couples) would type a broken sequence.
function takesAppendedTones(entry) {
    if (!entry.skins) return false;
    const base = entry.hexcode.toLowerCase();
    const toned = new Set(entry.skins.map((skin) => skin.hexcode.toLowerCase()));
    return SKIN_TONE_MODIFIERS.every((modifier) => toned.has(`${base}-${modifier}`));
}

// A toneable emoji is keyed by the base its toned forms are built on (Unicode drops the FE0F
// before a modifier: 270c, 270c-1f3fb); every other emoji by the code points of its
// fully-qualified text.
function manifestKey(entry, toneable) {
    return toneable ? entry.hexcode.toLowerCase() : codepointsOf(entry.emoji);
}

function uniqueInOrder(values) {
    return [...new Set(values)];
}

function keywordsOf(entry, shortcodeTables) {
    const shortcodes = shortcodeTables.flatMap((table) => [table[entry.hexcode] ?? []].flat());
    return uniqueInOrder([...(entry.tags ?? []), ...shortcodes]);
}

function titleCase(message) {
    return message.replace(/\b[a-z]/g, (letter) => letter.toUpperCase());
}

function manifestEntries(sources) {
    const entries = [];
    const groupKeys = new Map(sources.groups.map((group) => [group.order, group.key]));
    for (const entry of sources.emojis) {
        const group = groupKeys.get(entry.group);
        if (group === undefined || SKIPPED_GROUPS.has(group)) continue;
        const toneable = takesAppendedTones(entry);
        entries.push({
            key: manifestKey(entry, toneable),
            order: entry.order,
            group,
            data: {
                char: entry.emoji,
                name: entry.label,
                keywords: keywordsOf(entry, sources.shortcodeTables),
                category: group,
                skinTones: toneable,
            },
        });
    }
    return entries.sort((a, b) => a.order - b.order);
}

function categoryFor(group, members) {
    const style = CATEGORY_STYLES[group.key];
    if (!style) fail(`no tab style for emojibase group ${group.key}`);
    return {
        id: group.key,
        name: titleCase(group.message),
        ...style,
        emojis: members.map((member) => member.key),
    };
}

function checkStyles(entries) {
    const keysByGroup = new Map();
    for (const entry of entries) {
        if (!keysByGroup.has(entry.group)) keysByGroup.set(entry.group, new Set());
        keysByGroup.get(entry.group).add(entry.key);
    }
    for (const [group, style] of Object.entries(CATEGORY_STYLES)) {
        if (!keysByGroup.get(group)?.has(style.icon)) {
            fail(`tab icon ${style.icon} is not an emoji of group ${group}`);
        }
    }
}

function checkUniqueKeys(entries) {
    const seen = new Set();
    for (const entry of entries) {
        if (seen.has(entry.key)) fail(`two emoji share the key ${entry.key}`);
        seen.add(entry.key);
    }
}

function checkKnown(keys, knownKeys) {
    const known = new Set(knownKeys);
    const unknown = [...(keys ?? [])].filter((key) => !known.has(key));
    if (unknown.length) fail(`not in the catalogue: ${unknown.join(', ')}`);
}

function buildManifest(sources, only) {
    const allEntries = manifestEntries(sources);
    checkUniqueKeys(allEntries);
    checkStyles(allEntries);
    const entries = only ? allEntries.filter((entry) => only.has(entry.key)) : allEntries;
    checkKnown(only, allEntries.map((entry) => entry.key));
    const categories = [...sources.groups]
        .sort((a, b) => a.order - b.order)
        .filter((group) => !SKIPPED_GROUPS.has(group.key))
        .map((group) => categoryFor(group, entries.filter((entry) => entry.group === group.key)))
        .filter((category) => category.emojis.length > 0);
    return {
        version: `${sources.emojibaseVersion}+google.${sources.datasourceVersion}`,
        lastUpdated: datasourceReleaseDate(sources.datasourceVersion),
        categories,
        emojis: Object.fromEntries(entries.map((entry) => [entry.key, entry.data])),
    };
}

// emoji-datasource names its files by its own "unified" form, which may hold or lack an FE0F
// where emojibase does not: match exactly first, then ignoring FE0F.
function imageFinder(imageFiles) {
    const exact = new Set(imageFiles);
    const loose = new Map();
    for (const file of imageFiles) {
        const key = withoutVariationSelectors(file.slice(0, -'.png'.length));
        if (!loose.has(key)) loose.set(key, file);
    }
    return (key, char) => {
        for (const candidate of [key, codepointsOf(char)]) {
            if (exact.has(`${candidate}.png`)) return `${candidate}.png`;
        }
        return loose.get(withoutVariationSelectors(key)) ?? null;
    };
}

function sortedKeys(value) {
    if (Array.isArray(value)) return value.map(sortedKeys);
    if (value === null || typeof value !== 'object') return value;
    return Object.fromEntries(
        Object.keys(value)
            .sort()
            .map((key) => [key, sortedKeys(value[key])]),
    );
}

// Only ever rewrite a folder that holds nothing but a catalogue, so a mistyped output path
// cannot wipe unrelated files.
function prepareOutput(outDir) {
    const emojisDir = path.join(outDir, 'emojis');
    if (fs.existsSync(outDir)) {
        const catalogueNames = ['manifest.json', 'emojis'];
        const foreign = fs.readdirSync(outDir).filter((name) => !catalogueNames.includes(name));
        const images = fs.existsSync(emojisDir) ? fs.readdirSync(emojisDir) : [];
        if (foreign.length || images.some((name) => !name.endsWith('.png'))) {
            fail(`${outDir} holds files that are not part of a catalogue; choose an empty folder`);
        }
        images.forEach((name) => fs.rmSync(path.join(emojisDir, name)));
    }
    fs.mkdirSync(emojisDir, { recursive: true });
    return emojisDir;
}

function copyImages(manifest, wanted, findImage, emojisDir) {
    let copied = 0;
    let missing = 0;
    for (const [key, data] of Object.entries(manifest.emojis)) {
        if (wanted && !wanted.has(key)) continue;
        const file = findImage(key, data.char);
        if (file === null) {
            missing++;
            continue;
        }
        fs.copyFileSync(path.join(imagesDir, file), path.join(emojisDir, `${key}.png`));
        copied++;
    }
    return { copied, missing };
}

function main() {
    const options = parseArguments(process.argv.slice(2));
    const sources = loadSources();
    const manifest = buildManifest(sources, options.only);
    checkKnown(options.images, Object.keys(manifest.emojis));
    const emojisDir = prepareOutput(options.outDir);
    const json = `${JSON.stringify(sortedKeys(manifest), null, 2)}\n`;
    fs.writeFileSync(path.join(options.outDir, 'manifest.json'), json);
    const images = copyImages(manifest, options.images, imageFinder(sources.imageFiles), emojisDir);
    const emojiCount = Object.keys(manifest.emojis).length;
    const categoryCount = manifest.categories.length;
    console.log(`Wrote ${emojiCount} emoji in ${categoryCount} categories to ${options.outDir}`);
    console.log(`Copied ${images.copied} images; ${images.missing} emoji have no image`);
}

main();
