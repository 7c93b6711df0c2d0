#!/usr/bin/env python3
"""A calculator on a pseudo-terminal for the fault scripts.

The program opens the slave end as its COM port; this plays an XMODEM
sender on the master end, slowly (one 128-byte packet every PACE seconds),
so that a test can act while a transfer is under way.

usage: fault_peer.py LINK MODE PACKETS [PACE]
  LINK     a symbolic link to the slave device is made there
  MODE     stall:  after PACKETS packets the sender falls silent, the line
                   stays up (bytes from the program are read and dropped)
           hangup: after PACKETS packets the line is closed: the program's
                   end sees a hang-up
           receive-hangup: an XMODEM receiver (checksum) that takes
                   PACKETS packets, then closes the line
Progress goes to standard output, one line each, flushed: "ready",
"packet N", "stalled" or "hung up". Ends on SIGTERM, or by itself after
five minutes so that it never outlives a test.
"""
import os
import select
import signal
import sys
import time

SOH, EOT, ACK, NAK, CAN = 1, 4, 6, 0x15, 0x18


def say(text):
    print(text, flush=True)


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def read_byte(fd, deadline):
    while time.time() < deadline:
        r, _, _ = select.select([fd], [], [], 0.2)
        if r:
            try:
                data = os.read(fd, 1)
            except OSError:
                time.sleep(0.05)  # no one has the slave open yet
                continue
            if data:
                return data[0]
    return None


def frame(block, data, crc):
    head = bytes([SOH, block & 0xFF, 255 - (block & 0xFF)]) + data
    if crc:
        c = crc16(data)
        return head + bytes([c >> 8, c & 0xFF])
    return head + bytes([sum(data) & 0xFF])


def receive_then_hang_up(master, packets, deadline):
    got = 0
    while got < packets:
        if got == 0:
            # As receivers do: NAK every second until the sender starts
            # (the program drops what came before its port was open).
            os.write(master, bytes([NAK]))
            head = read_byte(master, min(deadline, time.time() + 1))
            if head is None and time.time() < deadline:
                continue
        else:
            head = read_byte(master, deadline)
        if head is None:
            return
        if head != SOH:
            continue
        body = b""
        while len(body) < 131:
            b = read_byte(master, deadline)
            if b is None:
                return
            body += bytes([b])
        got += 1
        os.write(master, bytes([ACK]))
        say("packet %d" % got)
    os.close(master)
    say("hung up")
    time.sleep(290)


def main():
    link, mode, packets = sys.argv[1], sys.argv[2], int(sys.argv[3])
    pace = float(sys.argv[4]) if len(sys.argv) > 4 else 0.1
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    signal.alarm(300)
    master, slave = os.openpty()
    try:
        os.unlink(link)
    except FileNotFoundError:
        pass
    os.symlink(os.ttyname(slave), link)
    say("ready")
    deadline = time.time() + 290
    if mode == "receive-hangup":
        receive_then_hang_up(master, packets, deadline)
        return
    start = None
    while start not in (NAK, ord("C")):
        start = read_byte(master, deadline)
        if start is None:
            return
    crc = start == ord("C")
    for block in range(1, packets + 1):
        data = bytes((block * 7 + i) & 0xFF for i in range(128))
        while True:
            os.write(master, frame(block, data, crc))
            reply = read_byte(master, deadline)
            if reply is None or reply == CAN:
                return
            if reply == ACK:
                break
        say("packet %d" % block)
        time.sleep(pace)
    if mode == "hangup":
        os.close(master)
        say("hung up")
        time.sleep(290)
        return
    say("stalled")
    while time.time() < deadline:
        r, _, _ = select.select([master], [], [], 0.5)
        if r:
            try:
                os.read(master, 4096)
            except OSError:
                time.sleep(0.1)


if __name__ == "__main__":
    main()
