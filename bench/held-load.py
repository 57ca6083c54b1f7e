#!/usr/bin/env python3
"""Held load on marblemoor-service, bounded and on loopback only.

1. 10,000 idle kept-alive connections (one request each, then silence) and
   2,000 slowloris connections (a head trickled a byte a second, reopened
   whenever the service closes it) are held open together for a while; a
   new client meanwhile asks "/health" on a fresh connection every 10 ms.
   Reported: that client's latency (p50, p99, max), the service's largest
   RSS, and the connections the service still held at the end.
2. SIGTERM while all of that is still open: exit status and seconds to exit.
3. A classroom: 30 clients each fetching a level's 100 files at once (six
   kept-alive connections per client), against the service and against
   Debian's nginx serving the same folder (bench/nginx/nginx.conf.in).

    bench/held-load.py [BUILD_DIR] [HOLD_SECONDS]
Targets: p99 under 10 ms, RSS under 200 MB, exit 0 within 6 s after
SIGTERM, the classroom within 2x of nginx.
"""
import asyncio
import multiprocessing
import os
import resource
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IDLE = 10_000
SLOW = 2_000
CLASS_CLIENTS = 30
CLASS_FILES = 100
CONNS_PER_CLIENT = 6


def rss_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


def start_service(binary, work, content):
    out = open(os.path.join(work, "service.out"), "w+")
    err = open(os.path.join(work, "service.log"), "w")
    proc = subprocess.Popen([binary, "--port", "0", "--data-dir", os.path.join(work, "data"),
                             "--content", content], stdout=out, stderr=err)
    for _ in range(200):
        out.seek(0)
        text = out.read()
        if text.startswith("listening on "):
            return proc, int(text.split(":")[-1])
        time.sleep(0.05)
    raise SystemExit("the service did not start")


def start_nginx(work, content):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    with open(os.path.join(ROOT, "bench/nginx/nginx.conf.in")) as f:
        conf = f.read()
    conf = (conf.replace("@PORT@", str(port)).replace("@WORK@", work)
            .replace("@CONTENT@", content).replace("@WORKERS@", str(os.cpu_count())))
    path = os.path.join(work, "nginx.conf")
    with open(path, "w") as f:
        f.write(conf)
    proc = subprocess.Popen([shutil.which("nginx") or "/usr/sbin/nginx", "-c", path, "-p", work,
                             "-e", os.path.join(work, "nginx-error.log")])
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return proc, port
        except OSError:
            time.sleep(0.05)
    raise SystemExit("nginx did not start")


async def read_answer(reader):
    head = await reader.readuntil(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":")[1])
    body = await reader.readexactly(length)
    return int(head.split(b" ")[1]), body


async def idle_connection(port, held, stop):
    try:
        reader, writer = await asyncio.open_connection("127.0.0.1", port)
        writer.write(b"GET /health HTTP/1.1\r\nHost: x\r\n\r\n")
        await read_answer(reader)
        held.append(writer)
        await stop.wait()
        writer.close()
    except OSError:
        pass


async def slowloris(port, stop, counts):
    while not stop.is_set():
        try:
            reader, writer = await asyncio.open_connection("127.0.0.1", port)
            counts["opened"] += 1
            writer.write(b"GET /health HTTP/1.1\r\nHost: x\r\n")
            while not stop.is_set():
                writer.write(b"X")
                await writer.drain()
                try:
                    if await asyncio.wait_for(reader.read(1), 1.0) == b"":
                        counts["closed by service"] += 1
                        break
                except asyncio.TimeoutError:
                    pass
            writer.close()
        except OSError:
            await asyncio.sleep(0.2)


def probe(port, seconds, results):
    """The new client, in a process of its own so that the load's event loop
    does not delay it: a fresh connection and one /health every 10 ms."""
    samples = []
    end = time.time() + seconds
    while time.time() < end:
        start = time.perf_counter()
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
                s.sendall(b"GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                data = b""
                while True:
                    chunk = s.recv(4096)
                    if not chunk:
                        break
                    data += chunk
            samples.append((time.perf_counter() - start) * 1000 if data.startswith(b"HTTP/1.1 200") else float("inf"))
        except OSError:
            samples.append(float("inf"))
        time.sleep(0.01)
    results.put(samples)


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p))] if values else float("nan")


async def held_load(proc, port, hold):
    stop = asyncio.Event()
    held, rss = [], []
    counts = {"opened": 0, "closed by service": 0}
    tasks = []
    for start in range(0, IDLE, 500):
        batch = [asyncio.create_task(idle_connection(port, held, stop)) for _ in range(500)]
        tasks += batch
        await asyncio.sleep(0.05)
    tasks += [asyncio.create_task(slowloris(port, stop, counts)) for _ in range(SLOW)]
    await asyncio.sleep(2)  # everything open before the probe starts
    results = multiprocessing.Queue()
    prober = multiprocessing.Process(target=probe, args=(port, hold, results))
    prober.start()
    end = time.time() + hold
    while time.time() < end:
        rss.append(rss_mb(proc.pid))
        await asyncio.sleep(0.5)
    while prober.is_alive() and results.empty():
        await asyncio.sleep(0.1)
    samples = results.get()
    prober.join()
    print(f"held: {len(held)} idle kept-alive connections, {SLOW} slowloris "
          f"({counts['opened']} opened, {counts['closed by service']} closed by the service's head deadline)")
    print(f"new client /health over {len(samples)} requests: p50 {percentile(samples, 0.5):.2f} ms, "
          f"p99 {percentile(samples, 0.99):.2f} ms, max {max(samples):.2f} ms (target p99 < 10 ms)")
    print(f"service RSS: largest {max(rss):.1f} MB (target < 200 MB)")
    # SIGTERM with everything still open.
    stopped = time.perf_counter()
    proc.send_signal(signal.SIGTERM)
    while proc.poll() is None and time.perf_counter() - stopped < 20:
        await asyncio.sleep(0.02)
    took = time.perf_counter() - stopped
    print(f"SIGTERM under that load: exit status {proc.poll()}, after {took:.2f} s (target 0 within 6 s)")
    stop.set()
    await asyncio.gather(*tasks, return_exceptions=True)


async def classroom(port):
    async def client(index):
        names = [f"/sprites/f{i:03d}.png" for i in range(CLASS_FILES)]
        async def worker(part):
            reader, writer = await asyncio.open_connection("127.0.0.1", port)
            got = 0
            for name in part:
                writer.write(f"GET {name}?v=3 HTTP/1.1\r\nHost: x\r\n\r\n".encode())
                status, body = await read_answer(reader)
                assert status == 200, status
                got += len(body)
            writer.close()
            return got
        parts = [names[i::CONNS_PER_CLIENT] for i in range(CONNS_PER_CLIENT)]
        return sum(await asyncio.gather(*(worker(p) for p in parts)))
    start = time.perf_counter()
    total = sum(await asyncio.gather(*(client(i) for i in range(CLASS_CLIENTS))))
    return time.perf_counter() - start, total


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-release")
    hold = float(sys.argv[2]) if len(sys.argv) > 2 else 15
    binary = os.path.join(build, "marblemoor-service")
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    if hard < IDLE + SLOW + 500:
        raise SystemExit(f"the descriptor limit {hard} is too low")
    work = tempfile.mkdtemp(prefix="mm-held-")
    os.chmod(work, 0o755)  # nginx workers run as an unprivileged user
    try:
        content = os.path.join(work, "content")
        os.makedirs(os.path.join(content, "sprites"))
        os.makedirs(os.path.join(content, "audio"))
        for i in range(CLASS_FILES):
            with open(os.path.join(content, "sprites", f"f{i:03d}.png"), "wb") as f:
                f.write(os.urandom(8_000 + 240 * i))  # 8 KB to 32 KB

        proc, port = start_service(binary, work, content)
        print(f"service idle RSS: {rss_mb(proc.pid):.1f} MB")
        asyncio.run(held_load(proc, port, hold))

        proc, port = start_service(binary, work, content)
        asyncio.run(classroom(port))  # warm the page cache
        service_time, total = asyncio.run(classroom(port))
        proc.send_signal(signal.SIGTERM)
        proc.wait()
        nginx, nport = start_nginx(work, content)
        asyncio.run(classroom(nport))
        nginx_time, ntotal = asyncio.run(classroom(nport))
        nginx.send_signal(signal.SIGTERM)
        nginx.wait()
        print(f"classroom ({CLASS_CLIENTS} clients x {CLASS_FILES} files, {total / 1e6:.1f} MB): "
              f"service {service_time:.3f} s, nginx {nginx_time:.3f} s, "
              f"ratio {service_time / nginx_time:.2f} (target <= 2)")
        assert total == ntotal
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
