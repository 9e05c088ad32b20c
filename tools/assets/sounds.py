"""The 31 sound clips: a wooden click for a stone, soft chimes and beeps for signals, and
spoken Japanese for the time left, the periods left and the results.

Everything ends as mono MP3 at 22.05 kHz and 32 kbit/s (the click at 48), a few kilobytes a clip.
"""

import pathlib
import subprocess
import tempfile

from magick import asset

RATE = "22050"

# espeak-ng's Japanese voice reads kana only, so the sentences are written in kana
# (the particle は as わ, as it is spoken).
SPOKEN = {
    "1-600": "のこり じゅっぷん です",
    "1-300": "のこり ごふん です",
    "1-180": "のこり さんぷん です",
    "1-120": "のこり にふん です",
    "1-60": "のこり いっぷん です",
    "1-30": "さんじゅうびょう",
    "1-20": "にじゅうびょう",
    "1-10": "じゅうびょう",
    "1-5": "あと ごびょう",
    "1-2": "あと にびょう",
    "1-0": "じかんぎれ です",
    "2-9": "あと きゅうかい です",
    "2-8": "あと はっかい です",
    "2-7": "あと ななかい です",
    "2-6": "あと ろっかい です",
    "2-5": "あと ごかい です",
    "2-4": "あと よんかい です",
    "2-3": "あと さんかい です",
    "2-2": "あと にかい です",
    "2-1": "あと いっかい です",
    "2-0": "のこりわ ありません",
}

# Results: a short rising chime, then the words.
RESULTS = {
    "6-1": "しろの かち です",
    "6-2": "くろの かち です",
    "6-3": "じご です",
    "6-4": "むしょうぶ です",
}

C5, E5, G5, C6, E6, G6 = 523.25, 659.26, 783.99, 1046.50, 1318.51, 1567.98


def sox(*args) -> None:
    # -R: repeatable noise, so every run makes the same clips.
    subprocess.run(["sox", "-R", *map(str, args)], check=True)


def partial(out: pathlib.Path, freq: float, length: float, gain_db: float, shape: str = "l",
            kind: str = "sine") -> pathlib.Path:
    """One tone that starts at once and dies away over its whole length."""
    sox("-n", "-r", RATE, "-c", "1", "-b", "16", out, "synth", length, kind, freq,
        "fade", shape, 0.002, length, length, "gain", gain_db)
    return out


def mix(out: pathlib.Path, parts, delays=None) -> pathlib.Path:
    """Mixes the parts, each started after its delay in seconds."""
    inputs = []
    for part, delay in zip(parts, delays or [0] * len(parts)):
        inputs += ["-v", "1", part] if not delay else ["-v", "1", f"|sox {part} -p pad {delay}"]
    sox("-m", *inputs, out)
    return out


def bell(tmp: pathlib.Path, name: str, freq: float, length: float = 0.7) -> pathlib.Path:
    """A soft bell: the fundamental, a quiet octave and a faint bright partial."""
    return mix(tmp / f"{name}.wav", [
        partial(tmp / f"{name}_1.wav", freq, length, -8),
        partial(tmp / f"{name}_2.wav", freq * 2, length * 0.6, -20),
        partial(tmp / f"{name}_3.wav", freq * 3.01, length * 0.25, -28),
    ])


def chime(tmp: pathlib.Path, name: str, notes, gap: float) -> pathlib.Path:
    bells = [bell(tmp, f"{name}_n{i}", f) for i, f in enumerate(notes)]
    return mix(tmp / f"{name}.wav", bells, [i * gap for i in range(len(notes))])


def knock(tmp: pathlib.Path) -> pathlib.Path:
    """A stone set on a wooden board: a sharp transient and a few quickly damped wood modes."""
    click = tmp / "click.wav"
    sox("-n", "-r", RATE, "-c", "1", "-b", "16", click, "synth", 0.006, "whitenoise",
        "gain", -6, "highpass", 2500, "fade", "l", 0, 0.006, 0.005, "gain", -4)
    modes = [partial(tmp / "mode1.wav", 1180, 0.075, -6),
             partial(tmp / "mode2.wav", 2430, 0.045, -10),
             partial(tmp / "mode3.wav", 3870, 0.025, -15),
             partial(tmp / "body.wav", 310, 0.05, -14)]
    out = tmp / "knock.wav"
    sox(mix(tmp / "knock_mix.wav", [click, *modes]), out, "norm", -3)
    return out


def beep(tmp: pathlib.Path, name: str, freq: float, length: float) -> pathlib.Path:
    out = tmp / f"{name}.wav"
    sox("-n", "-r", RATE, "-c", "1", "-b", "16", out, "synth", length, "sine", freq,
        "fade", "h", 0.008, length, 0.03, "gain", -9)
    return out


def voice(tmp: pathlib.Path, name: str, text: str) -> pathlib.Path:
    raw, out = tmp / f"{name}_raw.wav", tmp / f"{name}_voice.wav"
    subprocess.run(["espeak-ng", "-v", "ja", "-s", "150", "-p", "45", "-w", str(raw), text],
                   check=True)
    # Trim the silence espeak leaves around the words, take the rumble out, level it.
    sox(raw, "-r", RATE, out, "silence", 1, 0.01, "0.5%", "reverse", "silence", 1, 0.01, "0.5%",
        "reverse", "gain", -6, "highpass", 110, "norm", -1, "pad", 0.02, 0.05)
    return out


def encode(wav: pathlib.Path, clip_id: str, crisp: bool = False) -> None:
    # The click lives in its highs: it keeps them up to 10 kHz at a slightly higher rate.
    rate = ["-b", "48", "--lowpass", "10"] if crisp else ["-b", "32"]
    subprocess.run(["lame", "--quiet", "-m", "m", *rate, "--resample", "22.05",
                    str(wav), str(asset(f"audio/{clip_id}.mp3"))], check=True)


def main() -> None:
    with tempfile.TemporaryDirectory() as folder:
        tmp = pathlib.Path(folder)
        encode(chime(tmp, "offer", [C6, E6], 0.14), "0-1")
        encode(knock(tmp), "0-2", crisp=True)
        encode(chime(tmp, "stop", [G5, E5, C5], 0.16), "4-1")
        for clip_id, words in RESULTS.items():
            lead = chime(tmp, f"lead{clip_id}", [E5, G5, C6], 0.1)
            said = voice(tmp, clip_id, words)
            encode(mix(tmp / f"{clip_id}.wav", [lead, said], [0, 0.45]), clip_id)
        encode(bell(tmp, "close", C6, 0.5), "6-9")
        encode(mix(tmp / "byoyomi.wav", [beep(tmp, "b1", E6, 0.09), beep(tmp, "b2", E6, 0.09)],
                   [0, 0.16]), "9-1")
        encode(beep(tmp, "last", G6, 0.08), "9-3")
        for clip_id, words in SPOKEN.items():
            encode(voice(tmp, clip_id, words), clip_id)


if __name__ == "__main__":
    main()
