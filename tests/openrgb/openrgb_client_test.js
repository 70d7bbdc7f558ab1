// Drives the configurator's OpenRGB server with the unmodified "openrgb-sdk"
// client and checks the simulated keyboard's memory after each change.
// Environment: OPENRGB_PORT (the server), SIM_CONTROL (the simulated
// keyboard's control socket), SHOWN_PROFILE (the profile the window edits).
"use strict"
const net = require("net")
const { Client } = require("openrgb-sdk")

const port = Number(process.env.OPENRGB_PORT)
const controlPath = process.env.SIM_CONTROL
const profile = Number(process.env.SHOWN_PROFILE || 0)
const gridColumns = 21

function fail(message) {
    console.error("FAIL: " + message)
    process.exit(1)
}
function check(condition, message) {
    if (!condition) fail(message)
    console.log("ok: " + message)
}

// One command to the simulated keyboard; its "ok ..." answer.
function simulator(command) {
    return new Promise((resolve, reject) => {
        const socket = net.createConnection(controlPath)
        let answer = ""
        socket.on("data", (data) => {
            answer += data.toString()
            if (answer.includes("\n")) {
                socket.end()
                resolve(answer.split("\n")[0])
            }
        })
        socket.on("error", reject)
        socket.write(command + "\n")
    })
}

async function memory(area) {
    const answer = await simulator("dump " + area)
    if (!answer.startsWith("ok ")) fail("dump " + area + ": " + answer)
    return Buffer.from(answer.slice(3).trim(), "hex")
}

// Waits (by asking again as the keyboard's writes land) until `test` holds.
async function eventually(what, test) {
    for (let attempt = 0; attempt < 400; attempt++) {
        if (await test()) {
            console.log("ok: " + what)
            return
        }
        await new Promise((r) => setTimeout(r, 25))
    }
    fail(what)
}

function colourAt(colours, position) {
    const at = profile * 512 + position * 3
    return { red: colours[at], green: colours[at + 1], blue: colours[at + 2] }
}
const same = (a, b) => a.red === b.red && a.green === b.green && a.blue === b.blue

async function connect(settings) {
    const client = new Client("qv71t test", port, "127.0.0.1", settings)
    for (let attempt = 0; ; attempt++) {
        try {
            await client.connect(2000)
            return client
        } catch (error) {
            if (attempt > 200) fail("no server on port " + port + ": " + error)
            await new Promise((r) => setTimeout(r, 50))
        }
    }
}

async function main() {
    const client = await connect()
    check(client.protocolVersion === 5, "both sides agree on version 5")
    await eventually("the keyboard is listed", async () => (await client.getControllerCount()) === 1)

    const device = await client.getControllerData(0)
    check(device.type === 5, "the controller is a keyboard")
    check(device.zones.length === 1 && device.zones[0].type === 2, "one matrix zone")
    const matrix = device.zones[0].matrix
    check(matrix && matrix.height === 6 && matrix.width === 21, "a 6 x 21 matrix")
    check(device.leds.length === 107 && device.zones[0].ledsCount === 107, "107 LEDs")
    check(device.colors.length === 107, "a colour per LED")
    const escape = device.leds.findIndex((led) => led.name === "Key: Escape")
    check(escape >= 0 && matrix.keys[0][0] === escape, "Escape at the matrix's first cell")
    const space = device.leds.findIndex((led) => led.name === "Key: Space")
    check(space >= 0 && device.leds[space].value === 5 * gridColumns + 3, "Space at row 5, column 3")
    const direct = device.modes.findIndex((mode) => mode.name === "Direct")
    check(direct >= 0 && device.modes[direct].flagList.includes("perLedColor"), "a Direct mode")
    const effect = device.modes.findIndex((mode) => mode.value === 1)
    check(effect >= 0 && device.modes[effect].flagList.includes("brightness"),
          "mode 1 with its brightness")

    // The versions a client may ask for.
    for (const version of [0, 3, 4, 5]) {
        const old = await connect({ forceProtocolVersion: version })
        check(old.protocolVersion === version, "version " + version + " agreed")
        const seen = await old.getControllerData(0)
        check(seen.leds.length === 107 && seen.modes.length === device.modes.length &&
              seen.leds[escape].name === "Key: Escape" &&
              (version < 3 || seen.modes[effect].brightnessMax === 24),
              "version " + version + " controller data reads")
        old.disconnect()
    }

    // Direct, then every LED one colour.
    client.setCustomMode(0)
    await eventually("Direct selects the per-key colour effect (20)", async () =>
        (await memory("lighting"))[profile * 32] === 20)
    const red = { red: 200, green: 10, blue: 30 }
    client.updateLeds(0, device.leds.map(() => red))
    await eventually("every key red on the keyboard", async () => {
        const colours = await memory("keycolours")
        return device.leds.every((led) => same(colourAt(colours, led.value), red))
    })

    // One LED.
    const green = { red: 0, green: 255, blue: 0 }
    client.updateSingleLed(0, escape, green)
    await eventually("Escape green, the rest still red", async () => {
        const colours = await memory("keycolours")
        return same(colourAt(colours, 0), green) && same(colourAt(colours, device.leds[space].value), red)
    })

    // A mode and its brightness.
    await client.updateMode(0, { id: effect, brightness: 10 })
    await eventually("mode 1 at brightness 10", async () => {
        const record = (await memory("lighting")).subarray(profile * 32, profile * 32 + 32)
        return record[0] === 1 && record[1] === 10
    })

    // The keyboard goes and comes back.
    let listChanges = 0
    client.on("deviceListUpdated", () => listChanges++)
    // This client passes on a packet without payload only while it waits
    // for an answer: a request for a controller that is not there (which,
    // as with OpenRGB, gets none) keeps it waiting.
    client.getControllerData(7)
    check((await simulator("unplug")).startsWith("ok"), "keyboard unplugged")
    await eventually("clients hear the keyboard go", async () => listChanges >= 1)
    check((await client.getControllerCount()) === 0, "no controller while it is gone")
    check((await simulator("replug")).startsWith("ok"), "keyboard plugged in again")
    await eventually("clients hear it come back", async () => listChanges >= 2)
    await eventually("listed again", async () => (await client.getControllerCount()) === 1)

    client.disconnect()
    console.log("PASS")
    process.exit(0)
}

main().catch((error) => fail(String(error && error.stack || error)))
