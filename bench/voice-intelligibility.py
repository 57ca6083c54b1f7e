#!/usr/bin/env python3
"""How well a speech recogniser understands the game's voice.

Speaks every line of assets/voice/lines.tsv, and every speech sound that
items use (server/content/phonemes.tsv, at its own speed, as the content
build speaks it), with each voice under test, then lets
pocketsphinx (Debian's pocketsphinx + pocketsphinx-en-us) listen:

- lines picked: decoded with a grammar whose only sentences are the game's
  own; a line counts when the recogniser picks exactly that sentence.
- word error rate: decoded with a bigram language model of the game's
  sentences, so near misses show as wrong words rather than as another
  whole sentence.
- speech sounds: decoded with a grammar of the letter sounds alone (each one
  a "word" whose pronunciation is its phones); a sound counts when the
  recogniser picks it.

The baseline is plain `espeak-ng -v en-us` (no settings, no finishing). The
game's voice is speak.sh with voice.conf, exactly as the asset build speaks.

  bench/voice-intelligibility.py                 baseline and the game's voice
  bench/voice-intelligibility.py --conf A.conf   also (or instead) other settings
  bench/voice-intelligibility.py --try "en-us+f2 150 55 1"   VOICE RATE PITCH GAP
  --sounds TABLE --runs N --no-baseline --no-game --jobs N --keep DIR
"""
import argparse
import collections
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VOICE_DIR = os.path.join(ROOT, "assets", "voice")
MODEL = "/usr/share/pocketsphinx/model/en-us"
# Words of the game that the recogniser's dictionary does not know.
EXTRA_WORDS = {"marblemoor": "M AA R B AH L M UH R"}


def read_lines():
    rows = []
    with open(os.path.join(VOICE_DIR, "lines.tsv"), encoding="utf-8") as f:
        for raw in f:
            raw = raw.rstrip("\n")
            if not raw.strip() or raw.lstrip().startswith("#"):
                continue
            path, sentence = re.split(r"\t+", raw, maxsplit=1)
            rows.append((path, sentence.strip()))
    return rows


# How a listener may hear each speech sound of server/content/phonemes.tsv,
# in the recogniser's phones (stops and glides may carry a short "uh").
HEARD_AS = {
    "s": "S", "a": "AE", "t": "T | T AH", "p": "P | P AH", "i": "IH", "n": "N", "m": "M", "d": "D | D AH",
    "g": "G | G AH", "o": "AA", "k": "K | K AH", "e": "EH", "u": "AH", "r": "R | R AH | ER", "h": "HH | HH AH",
    "b": "B | B AH", "f": "F", "l": "L", "j": "JH | JH AH", "v": "V", "w": "W | W AH", "ks": "K S",
    "y": "Y | Y AH", "z": "Z", "kw": "K W | K W AH", "sh": "SH", "ch": "CH | CH AH", "th": "TH", "ng": "NG",
    "ai": "EY", "ee": "IY", "igh": "AY", "oa": "OW", "oo": "UW", "oo-short": "UH", "ar": "AA R", "or": "AO R",
    "ur": "ER", "ow": "AW", "oi": "OY", "ear": "IH R | IY R", "air": "EH R", "ure": "Y UH R | Y UW R",
    "er": "ER | AH", "yoo": "Y UW",
}


def read_letter_sounds(table):
    """The items' speech sounds: (grammar word, espeak-ng input, words a minute, phones)."""
    rows = []
    with open(table, encoding="utf-8") as f:
        for raw in f:
            raw = raw.rstrip("\n")
            if not raw.strip() or raw.lstrip().startswith("#"):
                continue
            sound, _kind, spoken, speed = re.split(r"\t+", raw)[:4]
            if sound not in HEARD_AS:
                sys.exit(f"phonemes.tsv: no phones for the sound '{sound}' (add it to HEARD_AS)")
            rows.append((sound.replace("-", "_"), f"[[{spoken}]]", int(speed),
                         [p.strip() for p in HEARD_AS[sound].split("|")]))
    return rows


def words(sentence):
    return re.sub(r"[^a-z' ]", " ", sentence.lower().replace("-", " ")).split()


def load_dictionary(vocab):
    wanted = set(vocab)
    entries = collections.defaultdict(list)
    with open(os.path.join(MODEL, "cmudict-en-us.dict"), encoding="utf-8") as f:
        for raw in f:
            parts = raw.split()
            if not parts:
                continue
            word = re.sub(r"\(\d+\)$", "", parts[0])
            if word in wanted:
                entries[word].append(" ".join(parts[1:]))
    for w, pron in EXTRA_WORDS.items():
        if w in wanted:
            entries[w].append(pron)
    missing = sorted(wanted - set(entries))
    if missing:
        sys.exit("no pronunciation for: " + " ".join(missing) + " (add them to EXTRA_WORDS)")
    return entries


def write_dictionary(path, entries):
    with open(path, "w") as f:
        for w in sorted(entries):
            for i, pron in enumerate(entries[w]):
                f.write(f"{w}{'' if i == 0 else f'({i + 1})'} {pron}\n")


def write_grammar(path, alternatives):
    body = " |\n  ".join(" ".join(a) for a in alternatives)
    with open(path, "w") as f:
        f.write(f"#JSGF V1.0;\ngrammar game;\npublic <line> =\n  {body};\n")


def write_bigram_lm(path, sentences):
    """A bigram model with absolute discounting and back-off (ARPA text)."""
    uni = collections.Counter()
    bi = collections.Counter()
    for s in sentences:
        toks = ["<s>"] + s + ["</s>"]
        uni.update(toks)
        bi.update(zip(toks, toks[1:]))
    total = sum(c for w, c in uni.items() if w != "<s>")
    vocab = sorted(uni)
    p1 = {w: (uni[w] / total if w != "<s>" else 1e-99) for w in vocab}
    discount = 0.5
    followers = collections.defaultdict(list)
    for (a, b), c in bi.items():
        followers[a].append((b, c))
    p2 = {}
    backoff = {}
    for a in vocab:
        fs = followers.get(a, [])
        if not fs:
            backoff[a] = 1.0
            continue
        n = sum(c for _, c in fs)
        for b, c in fs:
            p2[(a, b)] = (c - discount) / n
        left = 1 - sum(p2[(a, b)] for b, _ in fs)
        rest = 1 - sum(p1[b] for b, _ in fs)
        backoff[a] = left / rest if rest > 0 else 1.0
    lg = lambda p: math.log10(p) if p > 0 else -99.0
    with open(path, "w") as f:
        f.write(f"\\data\\\nngram 1={len(vocab)}\nngram 2={len(p2)}\n\n\\1-grams:\n")
        for w in vocab:
            f.write(f"{lg(p1[w]):.4f} {w} {lg(backoff[w]):.4f}\n")
        f.write("\n\\2-grams:\n")
        for (a, b), p in sorted(p2.items()):
            f.write(f"{lg(p):.4f} {a} {b}\n")
        f.write("\n\\end\\\n")


def edit_distance(ref, hyp):
    d = list(range(len(hyp) + 1))
    for i, r in enumerate(ref, 1):
        prev, d[0] = d[0], i
        for j, h in enumerate(hyp, 1):
            prev, d[j] = d[j], min(d[j] + 1, d[j - 1] + 1, prev + (r != h))
    return d[len(hyp)]


class Voice:
    """One way of speaking: plain espeak-ng, or speak.sh with a settings file."""

    def __init__(self, name, conf=None, level=None, repeatable=True):
        self.name, self.conf, self.level, self.repeatable = name, conf, level, repeatable

    def speak(self, text, out_wav, rate=None):
        """Speaks as the asset build does; a rate overrides the settings' own
        (the content build speaks each speech sound at its table's speed)."""
        txt = out_wav + ".txt"
        with open(txt, "w") as f:
            f.write(text + "\n")
        raw = out_wav + ".voice.wav"
        if self.conf:
            conf = self.conf
            if rate:
                conf = out_wav + ".conf"
                with open(self.conf) as src, open(conf, "w") as dst:
                    # As the content build: its speech sounds stop at the ceiling.
                    dst.write(src.read() + f"\nRATE={rate}\n" + ("LEVEL_AT_MOST=1\n" if self.level else ""))
            subprocess.run(["sh", os.path.join(VOICE_DIR, "speak.sh"), conf, txt, raw] +
                           ([self.level] if self.level else []), check=True, stdout=subprocess.DEVNULL)
            if rate:
                os.remove(conf)
        else:
            subprocess.run(["espeak-ng", "-v", "en-us", "-f", txt, "-w", raw], check=True)
        # The recogniser's model wants 16 kHz mono. sox dithers (a faint
        # noise floor: the recogniser's energy features break on exact
        # digital silence) with a fixed seed, so every run hears the same;
        # further runs (--runs) take fresh noise, an inaudible change.
        subprocess.run(["sox"] + (["-R"] if self.repeatable else []) + [raw, "-r", "16000", "-c", "1", "-b", "16", out_wav], check=True)
        os.remove(raw)
        os.remove(txt)


def decode(wavs, work, tag, **model):
    """Hypotheses of pocketsphinx_batch for a list of 16 kHz wavs."""
    ctl = os.path.join(work, f"{tag}.ctl")
    hyp = os.path.join(work, f"{tag}.hyp")
    with open(ctl, "w") as f:
        for w in wavs:
            f.write(os.path.splitext(os.path.relpath(w, work))[0] + "\n")
    args = ["pocketsphinx_batch", "-hmm", os.path.join(MODEL, "en-us"), "-ctl", ctl, "-cepdir", work,
            "-cepext", ".wav", "-adcin", "yes", "-adchdr", "44", "-hyp", hyp, "-logfn", os.devnull]
    for k, v in model.items():
        args += [f"-{k}", str(v)]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    out = []
    with open(hyp) as f:
        for raw in f:
            text = re.sub(r"\s*\([^()]*\)\s*$", "", raw.strip())
            out.append([w for w in text.split() if not w.startswith("<") and not w.startswith("[")])
    return out


def measure(voice, lines, sounds, work, jobs):
    folder = os.path.join(work, re.sub(r"[^A-Za-z0-9]+", "_", voice.name))
    os.makedirs(folder, exist_ok=True)
    jobs_list = [(s, os.path.join(folder, f"line{i:02d}.wav"), None) for i, (_, s) in enumerate(lines)]
    jobs_list += [(spoken, os.path.join(folder, f"sound{i:02d}.wav"), speed)
                  for i, (_, spoken, speed, _) in enumerate(sounds)]
    with ThreadPoolExecutor(jobs) as pool:
        list(pool.map(lambda j: voice.speak(*j), jobs_list))
    line_wavs = [j[1] for j in jobs_list[: len(lines)]]
    sound_wavs = [j[1] for j in jobs_list[len(lines):]]
    refs = [words(s) for _, s in lines]
    g = lm = []
    if lines:
        g = decode(line_wavs, work, voice.name + "-grammar", jsgf=os.path.join(work, "lines.gram"),
                   dict=os.path.join(work, "lines.dict"))
        lm = decode(line_wavs, work, voice.name + "-lm", lm=os.path.join(work, "lines.arpa"),
                    dict=os.path.join(work, "lines.dict"))
    picked = sum(1 for r, h in zip(refs, g) if r == h)
    errors = sum(edit_distance(r, h) for r, h in zip(refs, lm))
    total = sum(len(r) for r in refs)
    result = {"picked": picked, "lines": len(lines), "wer": errors / max(total, 1), "missed": [
        " ".join(r) for r, h in zip(refs, g) if r != h]}
    if sounds:
        s = decode(sound_wavs, work, voice.name + "-sounds", jsgf=os.path.join(work, "sounds.gram"),
                   dict=os.path.join(work, "sounds.dict"))
        keys = [k for k, _, _, _ in sounds]
        result["sounds"] = sum(1 for k, h in zip(keys, s) if h == [k])
        result["sound_count"] = len(sounds)
        result["sound_misses"] = [f"{k}->{'/'.join(h) or '-'}" for k, h in zip(keys, s) if h != [k]]
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--conf", action="append", default=[], help="a voice.conf to measure (repeatable)")
    ap.add_argument("--try", dest="tries", action="append", default=[], help='"VOICE RATE PITCH GAP"')
    ap.add_argument("--no-baseline", action="store_true")
    ap.add_argument("--no-game", action="store_true")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--keep", help="keep the spoken files and decoder input in this folder")
    ap.add_argument("--misses", action="store_true", help="list what was not recognised")
    ap.add_argument("--lead", help="seconds of silence before each --try line (speak.sh: 0.08)")
    ap.add_argument("--sounds-only", action="store_true", help="measure the speech sounds alone")
    ap.add_argument("--sounds", default=os.path.join(ROOT, "server", "content", "phonemes.tsv"),
                    help="table of speech sounds (default: the content's phonemes.tsv)")
    ap.add_argument("--runs", type=int, default=1,
                    help="measure N times, every run after the first with fresh dither noise")
    ap.add_argument("--level", default=os.path.join(ROOT, "build", "asset-work", "mmlevel"),
                    help="the mmlevel tool, to level as the builds do (skipped when missing)")
    ap.add_argument("--shape", help='sox effects after espeak-ng for --try voices (default: "bass +2 treble -3")')
    a = ap.parse_args()
    for tool in ("espeak-ng", "sox", "pocketsphinx_batch"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed (scripts/install-deps)")
    if not os.path.isdir(MODEL):
        sys.exit(f"{MODEL} is missing: install pocketsphinx-en-us")

    work = a.keep or tempfile.mkdtemp(prefix="mm-voice-bench-")
    os.makedirs(work, exist_ok=True)
    lines = read_lines()
    sounds = read_letter_sounds(a.sounds)
    level = a.level if os.access(a.level, os.X_OK) else None
    if not level:
        print(f"note: {a.level} not built, so files are peak-levelled instead of loudness-levelled", file=sys.stderr)
    refs = [words(s) for _, s in lines]
    write_dictionary(os.path.join(work, "lines.dict"), load_dictionary({w for r in refs for w in r}))
    write_grammar(os.path.join(work, "lines.gram"), refs)
    write_bigram_lm(os.path.join(work, "lines.arpa"), refs)
    write_dictionary(os.path.join(work, "sounds.dict"), {k: phones for k, _, _, phones in sounds})
    write_grammar(os.path.join(work, "sounds.gram"), [[k] for k, _, _, _ in sounds])

    voices = []
    if not a.no_baseline:
        voices.append(Voice("espeak-ng -v en-us"))
    if not a.no_game:
        voices.append(Voice("game voice.conf", os.path.join(VOICE_DIR, "voice.conf")))
    for c in a.conf:
        voices.append(Voice(os.path.basename(c), os.path.abspath(c)))
    for t in a.tries:
        v, rate, pitch, gap = t.split()
        conf = os.path.join(work, re.sub(r"[^A-Za-z0-9]+", "_", t) + ".conf")
        with open(conf, "w") as f:
            f.write(f"VOICE={v}\nRATE={rate}\nPITCH={pitch}\nGAP={gap}\nRATE_HZ=22050\n")
            if a.shape:
                f.write(f"SHAPE='{a.shape}'\n")
            if a.lead:
                f.write(f"LEAD={a.lead}\n")
        voices.append(Voice(t, conf))

    print(f"{'voice':34} {'run':>4} {'lines picked':>13} {'word errors':>12} {'speech sounds':>14}")
    try:
        for v in voices:
            spread = []
            for run in range(a.runs):
                v.repeatable = run == 0
                v.level = level if v.conf and "LOUDNESS=" in open(v.conf).read() else None
                r = measure(v, [] if a.sounds_only else lines, sounds, work, a.jobs)
                snd = f"{r['sounds']}/{r['sound_count']}" if "sounds" in r else "-"
                spread.append(r.get("sounds", 0))
                if r["lines"]:
                    print(f"{v.name:34} {run + 1:>4} {r['picked']:>6}/{r['lines']:<6} {100 * r['wer']:>11.0f}% {snd:>14}",
                          flush=True)
                else:
                    print(f"{v.name:34} {run + 1:>4} {'-':>13} {'-':>12} {snd:>14}", flush=True)
                if a.misses:
                    for m in r["missed"]:
                        print(f"    line missed: {m}")
                    for m in r.get("sound_misses", []):
                        print(f"    sound missed: {m}")
            if a.runs > 1:
                spread.sort()
                print(f"{v.name:34} speech sounds over {a.runs} runs: min {spread[0]}, "
                      f"median {spread[len(spread) // 2]}, max {spread[-1]} of {len(sounds)}", flush=True)
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
