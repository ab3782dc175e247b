#!/usr/bin/python3
"""An outside program driving Lumidock through its local control server, with Debian's python3-websockets: an
independent WebSocket implementation. Two clients connect; the first lists the lights and changes one light's
brightness and temperature, the second waits for the confirmed change. After printing "ready" both wait until the
server closes their sessions and report the last message each received before the close.

Usage: remote_control_client.py PORT SERIAL_NUMBER
Prints one line per step; exits 0 when every step passed, 1 otherwise (the reason on standard error)."""

import asyncio
import json
import sys

import websockets

TIMEOUT = 60


def say(*words):
    print(*words, flush=True)


async def call(session, request_id, method, params=None):
    request = {"jsonrpc": "2.0", "id": request_id, "method": method}
    if params is not None:
        request["params"] = params
    await session.send(json.dumps(request))
    while True:
        message = json.loads(await session.recv())
        if message.get("id") == str(request_id):
            return message


async def confirmed_change(session, serial_number, brightness, kelvin):
    while True:
        message = json.loads(await session.recv())
        if message.get("method") != "deviceConfigurationChanged":
            continue
        params = message["params"]
        lights = params["lights"]
        if params["deviceID"] == serial_number and lights.get("brightness") == brightness \
                and lights.get("temperature") == kelvin:
            return lights


async def last_message_before_close(session):
    last = None
    try:
        async for text in session:
            last = json.loads(text)
    except websockets.ConnectionClosed:
        pass
    return last


async def drive(port, serial_number):
    uri = f"ws://127.0.0.1:{port}/"
    # A local program's pages carry the origin "null"; compression is not offered, as the server has none.
    async with websockets.connect(uri, origin="null", compression=None) as first, \
            websockets.connect(uri, origin="null", compression=None) as second:
        devices = await call(first, 1, "getDevices")
        say("devices", json.dumps(sorted(device["deviceID"] for device in devices["result"])))
        reply = await call(first, 2, "setDeviceConfiguration",
                           {"deviceID": serial_number, "lights": {"brightness": 55, "temperature": 4000}})
        say("set", json.dumps(reply, sort_keys=True))
        lights = await confirmed_change(second, serial_number, 55, 4000)
        say("notified", json.dumps(lights, sort_keys=True))
        say("ready")
        last = await asyncio.gather(last_message_before_close(first), last_message_before_close(second))
        for name, message in zip(("first", "second"), last):
            say(name, "closed after", json.dumps(message, sort_keys=True))


def main():
    port, serial_number = int(sys.argv[1]), sys.argv[2]
    try:
        asyncio.run(asyncio.wait_for(drive(port, serial_number), TIMEOUT))
    except Exception as error:  # every failure ends the run with its reason
        print(f"failed: {error!r}", file=sys.stderr, flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
