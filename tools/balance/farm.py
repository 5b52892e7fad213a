"""Plays seed jobs: one game process per job, on this machine's cores or on a Dask distributed
cluster, with the same records either way.

A job is everything one new player's play needs, as plain data, so it can travel to a worker on
another machine: the seed, the minutes, the designer files of its tuning (their text), the
player's settings and, online, the keys file's text. A job's result is the text of its records
file, or an error.
"""

import hashlib
import json
import math
import os
import random
import shutil
import stat
import subprocess
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

DESIGNER_FILES = ("tuning.json", "rings.json", "catalogue.json")


def scratch_folder():
    """The folder for the players' throwaway data folders: in memory (/dev/shm) where the machine
    has one, else the usual temporary folder. Each game saves its progress durably (fsync) at
    every death, and on a busy disk those waits were a tenth of a seed's wall time; the folders
    are removed after each seed, so nothing is kept there."""
    shm = "/dev/shm"
    if os.path.isdir(shm) and os.access(shm, os.W_OK | os.X_OK):
        try:
            return tempfile.mkdtemp(prefix="skypaw-balance-", dir=shm)
        except OSError:
            pass
    return tempfile.mkdtemp(prefix="skypaw-balance-")


def tuning_files(tuning):
    """{file name: text} of a tuning: a tuning.json alone, or the designer files of a folder;
    None for the shipped tuning."""
    if not tuning:
        return None
    if not os.path.isdir(tuning):
        with open(tuning, encoding="utf-8") as f:
            return {"tuning.json": f.read()}
    files = {}
    for name in DESIGNER_FILES:
        path = os.path.join(tuning, name)
        if os.path.isfile(path):
            with open(path, encoding="utf-8") as f:
                files[name] = f.read()
    return files


def play_seed(binary, job):
    """One new player's session; returns (records text, None) or (None, error text)."""
    scratch = scratch_folder()
    try:
        text, _, error = _play(binary, job, scratch, os.path.join(scratch, "data"))
        return text, error
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def _play(binary, job, scratch, data, may_quit=False):
    """One game process on the data folder `data`; (records text, summary, None) or (None, None,
    error). A player who may quit can end the process before its minutes are up."""
    seed, minutes = job["seed"], job["minutes"]
    runs = os.path.join(scratch, "runs.jsonl")
    if os.path.exists(runs):
        os.remove(runs)
    cmd = [binary, "--headless", "--autoplay", "--seed", str(seed),
           "--seconds", str(minutes * 60), "--data-dir", data, "--runs", runs]
    keys = job.get("keys") or job.get("keys_offline")
    if keys:
        with open(os.path.join(scratch, "Keys.json"), "w", encoding="utf-8") as f:
            f.write(keys)
        cmd += ["--keys", os.path.join(scratch, "Keys.json")]
    if not job.get("keys"):
        cmd += ["--offline"]
    if job.get("tuning"):
        folder = os.path.join(scratch, "tuning")
        os.makedirs(folder, exist_ok=True)
        for name, text in job["tuning"].items():
            with open(os.path.join(folder, os.path.basename(name)), "w", encoding="utf-8") as f:
                f.write(text)
        cmd += ["--tuning", folder]
    if job.get("bridge"):
        cmd += ["--bridge", job["bridge"]]
    if job.get("player") is not None:
        with open(os.path.join(scratch, "player.json"), "w", encoding="utf-8") as f:
            json.dump(job["player"], f)
        cmd += ["--player", os.path.join(scratch, "player.json")]
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        why = done.stderr.strip().splitlines()[-1:] or [f"exit code {done.returncode}"]
        return None, None, f"seed {seed}: the game failed: {why[0]}"
    try:
        summary = json.loads(done.stdout.strip().splitlines()[-1])
    except (IndexError, json.JSONDecodeError):
        return None, None, f"seed {seed}: the game printed no summary"
    if not may_quit and summary.get("game_seconds", 0) < minutes * 60 - 0.5:
        return None, None, f"seed {seed}: the game stopped after {summary.get('game_seconds')} s of play"
    try:
        with open(runs, encoding="utf-8") as f:
            return f.read(), summary, None
    except OSError as e:
        return None, None, f"seed {seed}: no records ({e.strerror})"


def reminder_hours(data):
    """Hours from now to each return reminder the game scheduled at its quit, in order."""
    try:
        with open(os.path.join(data, "notifications.json"), encoding="utf-8") as f:
            reminders = json.load(f)
        now = time.time()
        return sorted(round((r["trigger"] - now) / 3600, 2) for r in reminders)
    except (OSError, ValueError, KeyError, TypeError):
        return []


def play_sessions(binary, job):
    """One player's first days: sessions of lengths drawn from the model, each a game process on
    the same data folder (as the app is started again), the player returning at a reminder the
    game scheduled with the model's chance for it. Returns (JSON text, None) or (None, error)."""
    model = job["sessions"]
    rng = random.Random(f"sessions of seed {job['seed']}")
    scratch = scratch_folder()
    data = os.path.join(scratch, "data")
    sessions, start = [], 0.0
    try:
        while start < model["days"] * 24 and len(sessions) < model["max_sessions"]:
            planned = min(model["max_minutes"],
                          rng.lognormvariate(math.log(model["median_minutes"]), model["sigma"]))
            one = dict(job, seed=job["seed"] * 1000 + len(sessions) + 1, minutes=round(planned, 3))
            text, summary, error = _play(binary, one, scratch, data, may_quit=True)
            if error:
                return None, error
            played = summary["game_seconds"] / 60
            sessions.append({
                "start_hours": round(start, 4), "planned_minutes": one["minutes"], "minutes": played,
                "quit": "frustration" if played < one["minutes"] - 0.01 else "length",
                "summary": summary, "records": [json.loads(line) for line in text.splitlines() if line],
            })
            back = None
            for i, hours in enumerate(reminder_hours(data)):
                chance = model["return_after_reminder"][i] if i < len(model["return_after_reminder"]) else 0
                if rng.random() < chance:
                    back = start + played / 60 + hours
                    break
            if back is None:
                break
            start = back
        prefs = subprocess.run([binary, "--print-prefs", "--data-dir", data], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
        try:
            saved = json.loads(prefs.stdout)
        except json.JSONDecodeError:
            saved = {}
        return json.dumps({"seed": job["seed"], "sessions": sessions, "prefs": saved}), None
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def play_job(binary, job):
    """A seed job: one session, or a player's first days with --sessions."""
    return play_sessions(binary, job) if job.get("sessions") else play_seed(binary, job)


def run_local(binary, jobs, workers, done):
    """Plays the jobs on this machine, `workers` at once; done(index, text, error) as each ends,
    in the order of the jobs."""
    with ThreadPoolExecutor(max_workers=workers) as pool:
        futures = [pool.submit(play_job, binary, job) for job in jobs]
        for i, f in enumerate(futures):
            text, error = f.result()
            done(i, text, error)


# --- a Dask cluster ------------------------------------------------------------------------------


def _shipped_binary(program, digest):
    """On a worker: the shipped game program written once to its temporary folder, by its digest,
    so every job of a report (and a later report of the same build) reuses it."""
    folder = os.path.join(tempfile.gettempdir(), "skypaw-balance-programs")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, digest)
    if not os.path.exists(path):
        if hashlib.sha256(program).hexdigest() != digest:
            raise RuntimeError("the shipped game program arrived damaged")
        part = tempfile.NamedTemporaryFile(dir=folder, delete=False)
        with part:
            part.write(program)
        os.chmod(part.name, stat.S_IRWXU)
        os.replace(part.name, path)
    return path


def _cluster_job(binary, job, program=None, digest=None):
    if program is not None:
        binary = _shipped_binary(program, digest)
    return play_job(binary, job)


def run_cluster(address, binary, jobs, done, ship=False, assets=None, tls=None):
    """Plays the jobs on the Dask scheduler at `address`. The workers run `binary` at the same
    path (a shared build), or, with `ship`, a copy of it sent to each worker with the shipped
    designer files and keys (`assets`: {file name: text}), since a game built elsewhere looks
    for its assets where it was built. done(index, text, error) as in run_local. tls: (CA file,
    certificate file, key file) to reach a scheduler that takes only TLS with certificates."""
    from distributed import Client, as_completed

    security = None
    if tls:
        from distributed.security import Security

        ca, cert, key = tls
        security = Security(tls_ca_file=ca, tls_client_cert=cert, tls_client_key=key, require_encryption=True)
    with Client(address, timeout="20s", security=security) as client:
        # The workers run this module's functions: it travels to them, so they need only
        # Python, Dask and the game's libraries.
        client.upload_file(os.path.abspath(__file__))
        extra = {}
        if ship:
            with open(binary, "rb") as f:
                program = f.read()
            digest = hashlib.sha256(program).hexdigest()
            [extra["program"]] = client.scatter([program], broadcast=True, hash=False)
            extra["digest"] = digest
            jobs = [_with_assets(job, assets or {}) for job in jobs]
        futures = {client.submit(_cluster_job, binary, job, pure=False, **extra): i
                   for i, job in enumerate(jobs)}
        for future in as_completed(futures):
            text, error = future.result()
            done(futures[future], text, error)


def _with_assets(job, assets):
    """A job for a game that cannot see the shipped assets: the shipped designer files under its
    own tuning's, and the keys file."""
    tuning = {k: v for k, v in assets.items() if k in DESIGNER_FILES}
    tuning.update(job.get("tuning") or {})
    out = dict(job, tuning=tuning)
    if not out.get("keys") and "Keys.json" in assets:
        out["keys_offline"] = assets["Keys.json"]
    return out
