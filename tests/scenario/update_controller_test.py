"""The update controller seen from outside: the real host under wine, with its
gateway and patch server played by the fixture server. Each scenario has its
own game folder; it checks the engine log, the Windows debug output, the
requests the fixture server saw, and the hand-over to the game's script. The
alert's retry button is pressed with the mouse (winprobe click)."""

import os
import re
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))

import fixtures  # noqa: E402
from fixtures import Site  # noqa: E402
import hostrun  # noqa: E402
from hostrun import CONFIG_PORTRAIT, HERE_SOURCE, Host, Scratch  # noqa: E402

GAME_STARTED = r"^\[LUA-print\] scenario game started$"
MAIN_LUA = 'release_print("scenario game started")\n'
NO_GATEWAY = "no gateway file. skip update."
NO_RES = "gateway no 'Res'. skip update."
REFUSED_GATEWAY = "http://127.0.0.1:1/gateway"
VIETNAMESE_FOLDER = "Tr\u00f2 ch\u01a1i H\u1ea3i V\u00e2n"
# The fixture server's ports whose certificates the bundle must not let
# through: one for another host name from the bundle's CA, one from a CA the
# bundle does not hold. The patch server's own port has the trusted one.
REFUSED_CERTIFICATE_PORTS = [("another host name", fixtures.WRONG_NAME_PORT),
                             ("a CA outside the bundle", fixtures.UNTRUSTED_PORT)]
NOT_CONNECTED = r"(?i)failed to connect|connection refused|timed out"
# The most bytes the host takes of the gateway's answer and of the list.
ANSWER_CAP = 8 * 1024 * 1024





class Game:
    """A game folder with the host, a script that says it started, the demo's
    update screen and a site of its own on the fixture server."""

    def __init__(self, test, name, gateway="site", screen=True, folder="game"):
        self.scratch = Scratch(name)
        test.addCleanup(self.scratch.cleanup)
        self.site = Site(name)
        test.addCleanup(self.site.drop)
        self.test = test
        self.dir = self.scratch.install_host(folder)
        self.write("src/main.lua", MAIN_LUA)
        self.write("config.json", CONFIG_PORTRAIT)
        if screen:
            shutil.copytree(os.path.join(HERE_SOURCE, "demo", "game", "autoupdate"),
                            os.path.join(self.dir, "autoupdate"))
        if gateway == "site":
            gateway = self.site.url("/gateway") + "\n"
        if gateway is not None:
            self.write("vexa/gateway", gateway)
        fixtures.install_ca(self.dir)

    def write(self, relative, data):
        return hostrun.write_file(self.dir, relative, data)

    def start(self, env_extra=None):
        host = Host(self.dir, debug="-all,+debugstr", env_extra=env_extra)
        self.test.addCleanup(host.kill)
        return host

    def gateway_requests(self):
        return self.site.requests_for("/gateway")


def answers(*routes):
    """The gateway's answers to its first, second, ... request."""
    return {"/gateway": {"sequence": list(routes)}}


def body(text, status=200):
    return {"status": status, "body": text}


class UpdateControllerScenarios(unittest.TestCase):
    def game(self, **kw):
        return Game(self, self.id().split(".")[-1], **kw)

    def assert_hands_over(self, host):
        host.wait_for_line(GAME_STARTED)
        self.assertEqual(host.close(), 0)

    def assert_no_hand_over(self, host, seconds=2.0):
        time.sleep(seconds)
        self.assertFalse([l for l in host.lines if re.search(GAME_STARTED, l)], host.log_text())

    def click_retry(self, host, game):
        """Clicks the alert's retry button until the gateway is asked once more."""
        asked = len(game.gateway_requests())
        host.retry_from_the_alert(lambda: len(game.gateway_requests()) > asked)

    def test_no_gateway_address_starts_the_game_without_the_scene(self):
        for name, content in [("missing", None), ("empty", ""), ("leading blank", " http://127.0.0.1:1/g"),
                              ("leading tab", "\thttp://127.0.0.1:1/g"), ("leading line feed", "\nhttp://x/g")]:
            with self.subTest(name):
                game = self.game(gateway=content)
                host = game.start()
                host.wait_for_line(GAME_STARTED)
                log = host.lines
                self.assertIn(NO_GATEWAY, log)
                self.assertLess(log.index(NO_GATEWAY), next(i for i, l in enumerate(log) if "scenario game" in l))
                self.assertEqual(log.count("checkGatewayFile0: "), 0 if content is None else 1)
                # No scene: the texts are never loaded and nothing is asked.
                self.assertFalse([l for l in log if l.startswith(("autoupdate lang:", "get gateway"))], log)
                self.assertEqual(host.close(), 0)

    def test_only_the_first_token_is_the_address_and_a_carriage_return_stays(self):
        game = self.game(gateway=None)
        url = game.site.url("/gateway")
        game.site.set(answers(body("{}")))
        game.write("vexa/gateway", url + "\nhttp://127.0.0.1:1/second\n")
        host = game.start()
        host.wait_for_line(r"^checkGatewayFile0: %s$" % re.escape(url))
        host.wait_for_line(r"^get gateway %s$" % re.escape(url))
        self.assert_hands_over(host)
        self.assertEqual(len(game.gateway_requests()), 1)

        # "url\r\n": the address keeps the carriage return, which no server
        # is ever asked for: the transfer fails and the network alert shows.
        game.write("vexa/gateway", url + "\r\n")
        host = game.start()
        m = host.wait_for_line(r"^URL '(.*)' rc:-1  msg:(.+)$")
        self.assertEqual(m.group(1), url + "\r")
        self.assertEqual(len(game.gateway_requests()), 1)
        self.assert_no_hand_over(host, 1.0)
        self.assertEqual(host.close(), 0)

    def test_unreachable_gateway_alert_and_retry_click(self):
        game = self.game(gateway=REFUSED_GATEWAY + "\n")
        host = game.start()
        m = host.wait_for_line(r"^URL '%s' rc:-1  msg:(.+)$" % re.escape(REFUSED_GATEWAY))
        self.assertRegex(m.group(1), r"(?i)connect")
        self.assert_no_hand_over(host)
        self.assertEqual(host.lines.count("get gateway " + REFUSED_GATEWAY), 1, "no retry without the click")
        host.retry_from_the_alert(lambda: host.lines.count("get gateway " + REFUSED_GATEWAY) >= 2)
        self.assertEqual(host.lines.count("get gateway " + REFUSED_GATEWAY), 2, host.log_text())
        self.assertEqual(host.close(), 0)

    def test_gateway_failures_show_an_alert_whose_button_asks_again(self):
        cases = [
            ("refused connection", {"refuse": True}, r"^URL '{url}' rc:-1  msg:.+$"),
            ("404", body("not here", 404), r"^URL '{url}' rc:404  msg:$"),
            ("500 with JSON", body('{"Res": "http://127.0.0.1:1/list.json"}', 500), r"^URL '{url}' rc:500  msg:$"),
            ("not JSON", body("<html>maintenance</html>"), r"^jsonerr:3\. url:{url}$"),
            ("empty body", body(""), r"^jsonerr:1\. url:{url}$"),
        ]
        for name, failure, line in cases:
            with self.subTest(name):
                game = self.game()
                url = game.site.url("/gateway")
                game.site.set(answers(failure, body('{"Res": ""}')))
                host = game.start()
                host.wait_for_line(line.format(url=re.escape(url)))
                self.assert_no_hand_over(host, 1.0)
                self.assertEqual(len(game.gateway_requests()), 1)
                self.click_retry(host, game)
                host.wait_for_line("^" + re.escape(NO_RES) + "$")
                self.assert_hands_over(host)
                self.assertEqual(len(game.gateway_requests()), 2)

    def test_deeply_nested_json_is_an_error_not_a_crash(self):
        # Deeper than a recursive parser's frames fit on the main thread's
        # stack: the language table, the gateway's answer and the list.
        deep = "[" * 40000
        game = self.game()
        game.write("vexa/ResSignSn", "vx 0")
        game.write("autoupdate/lang.json", deep)
        url = game.site.url("/gateway")
        game.site.set({
            "/gateway": {"sequence": [body(deep), body('{"Res": "%s"}' % game.site.url("/res/list.json"))]},
            "/res/list.json": body(deep),
        })
        host = game.start()
        host.wait_for_line(r"^lang\.json jsonerr: 3$")
        host.wait_for_line(r"^jsonerr:3\. url:%s$" % re.escape(url))
        self.assert_no_hand_over(host, 1.0)
        self.click_retry(host, game)
        host.wait_for_line(r"^list\.json jsonerr: 3$")
        host.wait_for_line(r"^no update$")
        self.assert_hands_over(host)

    def test_numbers_with_an_exponent_past_int_min_are_plain_numbers(self):
        # An exponent that passes INT_MIN once the fraction's digits are added
        # to it: a number too small for a double, 0 like any other, in each
        # file the host reads. The long zero (a 496 kB gateway answer) once
        # read far outside the JSON library's powers of ten and ended the host.
        short = "0.5000000000e-2147483639"
        long_zero = "0." + "0" * 500000 + "e-2147483639"
        for road in ("config.json", "gateway answer", "resource list", "lang.json a package installs"):
            with self.subTest(road):
                game = self.game()
                game.write("vexa/ResSignSn", "vx 0")
                listing = game.site.url("/res/list.json")
                gateway = '{"Res": "%s"}' % listing
                lang = '{"vi": {"au_update": "V"}}'
                if road == "config.json":
                    game.write("config.json", '{"init_cfg": {"isLandscape": false, "zoom": %s, '
                                              '"width": 375, "height": 667}}' % short)
                elif road == "gateway answer":
                    gateway = '{"Res": "%s", "z": %s}' % (listing, long_zero)
                elif road == "lang.json a package installs":
                    lang = '{"vi": {"z": %s, "au_update": "V"}}' % long_zero
                package = fixtures.build_zip(game.scratch.path("built", "p1.zip"),
                                             [("autoupdate/lang.json", lang.encode())])
                listed = fixtures.resource_list("vx", [(1, "p1.zip", package, None)])
                if road == "resource list":
                    listed = listed[:-1] + ',"z":%s}' % long_zero
                game.site.set({
                    "/gateway": {"body_file": game.scratch.write("gateway.json", gateway)},
                    "/res/list.json": {"body_file": game.scratch.write("list.json", listed)},
                    "/res/p1.zip": {"body_file": game.scratch.path("built", "p1.zip")},
                })
                host = game.start()
                self.assertEqual(host.wait_for_line(r"^    frame size: (.*)$").group(1), "375 x 667")
                host.wait_for_line(r"^get remote list\.json$")
                host.wait_for_line(r"^update ok$", timeout=60)
                self.assert_hands_over(host)
                installed = os.path.join(game.dir, "data", "auc", "Resources", "autoupdate", "lang.json")
                with open(installed, "rb") as f:
                    self.assertEqual(f.read(), lang.encode())
                # The next start reads the installed table, and asks the gateway again.
                host = game.start()
                host.wait_for_line(r"^autoupdate lang: ")
                host.wait_for_line(r"^get gateway ")
                host.wait_for_line(r"^no update$")
                self.assert_hands_over(host)
                self.assertFalse([l for l in host.lines if "jsonerr" in l], host.log_text())
                self.assertEqual(len(game.gateway_requests()), 2)

    def test_answers_over_the_size_cap_are_transfer_failures(self):
        game = self.game()
        game.write("vexa/ResSignSn", "vx 0")
        listing = game.site.url("/res/list.json")

        def padded(name, text, size):
            # Valid JSON whatever its size: blanks after the document.
            return game.scratch.write(name, text + " " * (size - len(text)))

        over = padded("over.json", "{}", ANSWER_CAP + 1)
        at_cap = padded("at-cap.json", '{"Res": "%s"}' % listing, ANSWER_CAP)
        list_over = padded("list.json", fixtures.resource_list("vx", [(1, "p1.zip", b"never", None)]), ANSWER_CAP + 1)
        game.site.set({
            "/gateway": {"sequence": [{"body_file": over}, {"body_file": at_cap}]},
            "/res/list.json": {"body_file": list_over},
        })
        host = game.start()
        url = game.site.url("/gateway")
        too_large = "response larger than %d bytes" % ANSWER_CAP
        host.wait_for_line(r"^URL '%s' rc:-1  msg:%s$" % (re.escape(url), too_large))
        self.assert_no_hand_over(host, 1.0)
        self.click_retry(host, game)
        # An answer of exactly the cap is read; the list over it is not.
        host.wait_for_line(r"^get remote list\.json$")
        # (the patch server's plain-http address goes over TLS)
        fetched = listing.replace("http://", "https://", 1)
        host.wait_for_line(r"^URL '%s' rc:-1 msg:%s$" % (re.escape(fetched), too_large))
        host.wait_for_line(r"^no update$")
        self.assert_hands_over(host)
        self.assertEqual(len(game.gateway_requests()), 2)
        self.assertFalse([e for e in game.site.log() if e["path"].endswith(".zip")])

    def test_answer_without_res_starts_the_game(self):
        for name, text in [("empty object", "{}"), ("empty Res", '{"Res": ""}'), ("Res not a string", '{"Res": 7}'),
                           ("root an array", '["Res"]'), ("other members only", '{"res": "lower case"}')]:
            with self.subTest(name):
                game = self.game()
                game.site.set(answers(body(text)))
                host = game.start()
                host.wait_for_line("^" + re.escape(NO_RES) + "$")
                self.assert_hands_over(host)
                self.assertFalse([l for l in host.lines if l.startswith("get remote")])

    def test_gateway_certificate_is_checked_against_the_bundle(self):
        # From a folder whose name the ANSI code page cannot spell as well:
        # libcurl cannot open the bundle by that path, and must still verify.
        for folder in ("game", VIETNAMESE_FOLDER):
            for name, port in [("trusted", fixtures.PATCH_PORT)] + REFUSED_CERTIFICATE_PORTS:
                with self.subTest(folder=folder, certificate=name):
                    game = self.game(gateway=None, folder=folder)
                    url = game.site.url("/gateway", scheme="https", port=port)
                    game.write("vexa/gateway", url + "\n")
                    game.site.set(answers(body("{}")))
                    host = game.start()
                    if port == fixtures.PATCH_PORT:
                        host.wait_for_line("^" + re.escape(NO_RES) + "$")
                        self.assert_hands_over(host)
                        self.assertEqual(len(game.gateway_requests()), 1)
                        continue
                    # A refused certificate is a network error: the alert, no hand-over.
                    m = host.wait_for_line(r"^URL '%s' rc:-1  msg:(.+)$" % re.escape(url))
                    self.assertNotRegex(m.group(1), NOT_CONNECTED, "the connection itself was made")
                    self.assert_no_hand_over(host, 1.0)
                    self.assertFalse([l for l in host.lines if l.startswith(("jsonerr", "gateway no"))], host.log_text())
                    self.assertEqual(game.gateway_requests(), [], "no request goes over the refused connection")
                    self.assertEqual(host.close(), 0)

    def test_resource_list_and_game_requests_check_certificates(self):
        # The gateway is trusted; the list it names sits behind a refused
        # certificate: the list cannot be fetched, so no update, and nothing
        # of the list is asked for.
        for name, port in REFUSED_CERTIFICATE_PORTS:
            with self.subTest(list_certificate=name):
                game = self.game(gateway=None)
                game.write("vexa/ResSignSn", "vx 0")
                gateway = game.site.url("/gateway", scheme="https")
                listing = game.site.url("/res/list.json", scheme="https", port=port)
                game.write("vexa/gateway", gateway + "\n")
                game.site.set({
                    "/gateway": body('{"Res": "%s"}' % listing),
                    "/res/list.json": body(fixtures.resource_list("vx", [(1, "p1.zip", b"never", None)])),
                })
                host = game.start()
                m = host.wait_for_line(r"^URL '%s' rc:-1 msg:(.+)$" % re.escape(listing))
                self.assertNotRegex(m.group(1), NOT_CONNECTED)
                host.wait_for_line(r"^no update$")
                self.assert_hands_over(host)
                self.assertEqual(len(game.gateway_requests()), 1)
                self.assertEqual(game.site.requests_for("/res/list.json"), [])

        # The game's own requests, made after the hand-over, go through the same client.
        game = self.game(gateway=None)
        game.site.set({"/hello": body("hello")})
        targets = [("trusted", fixtures.PATCH_PORT)] + [(n.replace(" ", "_"), p) for n, p in REFUSED_CERTIFICATE_PORTS]
        script = ["local function fetch(name, url)",
                  "  local xhr = cc.XMLHttpRequest:new()",
                  "  xhr.responseType = 4",
                  "  xhr:open('GET', url)",
                  "  xhr:registerScriptHandler(function()",
                  "    release_print('xhr ' .. name .. ' status=' .. tostring(xhr.status) .. ' body=' .. tostring(xhr.response))",
                  "  end)",
                  "  xhr:send()",
                  "end"]
        script += ["fetch('%s', '%s')" % (n, game.site.url("/hello", scheme="https", port=p)) for n, p in targets]
        game.write("src/main.lua", MAIN_LUA + "\n".join(script) + "\n")
        host = game.start()
        host.wait_for_line(GAME_STARTED)
        self.assertEqual(host.wait_for_line(r"^\[LUA-print\] xhr trusted (.*)$").group(1), "status=200 body=hello")
        for n, _ in targets[1:]:
            self.assertEqual(host.wait_for_line(r"^\[LUA-print\] xhr %s (.*)$" % n).group(1), "status=0 body=nil")
        self.assertEqual(len(game.site.requests_for("/hello")), 1)
        self.assertEqual(host.close(), 0)

    def test_updater_without_update_hands_over(self):
        # No "vexa/ResSignSn": the update engine ends inside its start.
        game = self.game()
        game.site.set({"/gateway": body('{"Res": "%s"}' % game.site.url("/res/list.json"))})
        host = game.start()
        host.wait_for_line(r"^ResSignSn is 'NONE', no update\.$")
        host.wait_for_line(r"^no update$")
        self.assert_hands_over(host)
        self.assertEqual(game.site.requests_for("/res/list.json"), [])

    def test_updater_error_alert_then_retry_builds_a_new_updater(self):
        game = self.game()
        game.write("vexa/ResSignSn", "vx 0")
        package = fixtures.build_zip(game.scratch.path("built", "p1.zip"), [("res/a.txt", b"first package")])
        game.site.set({
            "/gateway": body('{"Res": "%s"}' % game.site.url("/res/list.json")),
            "/res/list.json": body(fixtures.resource_list("vx", [(1, "p1.zip", package, None)])),
            "/res/p1.zip": {"sequence": [{"status": 404, "body": "gone"},
                                         {"body_file": game.scratch.path("built", "p1.zip")}]},
        })
        host = game.start()
        host.wait_for_line(r"^get remote list\.json$")
        self.assert_no_hand_over(host, 3.0)
        self.assertEqual(len(game.gateway_requests()), 1)
        host.retry_from_the_alert(lambda: len(game.gateway_requests()) > 1)
        host.wait_for_line(r"^update ok$", timeout=60)
        self.assert_hands_over(host)
        self.assertEqual(len(game.gateway_requests()), 2)
        self.assertEqual(len(game.site.requests_for("/res/list.json")), 2)
        with open(os.path.join(game.dir, "data", "auc", "Resources", "res", "a.txt"), "rb") as f:
            self.assertEqual(f.read(), b"first package")

    def test_language_of_the_system_chooses_the_table(self):
        for locale, code, table in [("th_TH.UTF-8", "th", "th"), ("zh_TW.UTF-8", "zh", "tw"),
                                    ("vi_VN.UTF-8", "vi", "vi"), ("fr_FR.UTF-8", "fr", "vi")]:
            with self.subTest(locale):
                game = self.game()
                game.site.set(answers(body("{}")))
                host = game.start(env_extra={"LC_ALL": locale, "LANG": locale})
                host.wait_for_line(r"^autoupdate lang: locale='%s' -> '%s'$" % (code, table))
                self.assert_hands_over(host)

    def test_tls_warmup_line_with_and_without_the_ca_bundle(self):
        warmup = (r"^\[ZAVU\] TLS warm-up 127\.0\.0\.1:%d: (\d+) ms "
                  r"\(curl_global_init (\d+) ms tren main\), CURLcode=(\d+)(.*)$") % fixtures.PATCH_PORT
        # The bundle's path is not checked: only a path that does not fit
        # 260 units leaves it out (and libcurl's own CA settings apply).
        deep = os.path.join(*["f%02d-%s" % (i, "x" * 56) for i in range(5)])
        for name, folder, ca, code, suffix in [
                ("cacert.pem beside the executable", "game", True, "0", ""),
                ("no cacert.pem", "game", False, None, ""),
                ("executable path beyond 260 units", deep, True, None, " (khong thay cacert.pem)")]:
            with self.subTest(name):
                for _ in range(TlsWaitScenarios.ATTEMPTS):
                    game = Game(self, self.id().split(".")[-1], gateway=None, folder=folder)
                    if not ca:
                        os.remove(os.path.join(game.dir, "cacert.pem"))
                    host = game.start()
                    m = host.wait_for_debug(warmup)
                    if folder == "game":  # (wine cannot keep so deep a working folder; the warm-up is what counts)
                        self.assert_hands_over(host)
                    else:
                        host.kill()
                    if m.group(3) != "28":  # not held by a handshake delay set from another build folder
                        break
                self.assertEqual(m.group(4), suffix)
                if code is not None:
                    self.assertEqual(m.group(3), code)
                elif not ca:
                    self.assertNotEqual(m.group(3), "0", "a missing bundle fails the handshake")
                self.assertLess(int(m.group(1)), 5000)


class WarmupRun:
    """What one run with a held handshake showed: the warm-up's length and
    CURLcode, the wait lines, and when (time.monotonic()) the warm-up started
    and ended, the first gateway request went and its wait ended."""


class TlsWaitScenarios(unittest.TestCase):
    """The gateway request waits for the warm-up, at most 1500 ms. The warm-up's
    length is set by delaying the fixture server's TLS handshakes on the patch
    server's port (for every site: kept short, and reset at once)."""

    def run_with_handshake_delay(self, seconds):
        game = Game(self, "%s-%s" % (self.id().split(".")[-1], seconds))
        game.site.set(answers(body("{}")))
        fixtures.set_handshake_delay(seconds, port=str(fixtures.PATCH_PORT), for_seconds=seconds + 8)
        self.addCleanup(fixtures.set_handshake_delay, 0)
        warmup_line = r"^\[ZAVU\] TLS warm-up 127\.0\.0\.1:%d: (\d+) ms .*CURLcode=(\d+)$" % fixtures.PATCH_PORT
        try:
            host = game.start()
            host.wait_for_line(GAME_STARTED, timeout=90)
            warmup = host.wait_for_debug(warmup_line, timeout=seconds + 10)
        finally:
            fixtures.set_handshake_delay(0)
        run = WarmupRun()
        run.warmup_ms, run.code = int(warmup.group(1)), int(warmup.group(2))
        wait_line = r"^\[ZAVU\] GET gateway sau khi cho lam nong TLS (\d+) ms \((.*)\)$"
        run.waits = [re.match(wait_line, l) for l in host.lines if l.startswith("[ZAVU]")]
        # The moments seen from here (the lines' arrival), in seconds.
        run.warmup_end = host.arrival(r'OutputDebugStringA "\[ZAVU\] TLS warm-up 127', stderr=True)
        run.warmup_start = run.warmup_end - run.warmup_ms / 1000
        run.wait_end = host.arrival(wait_line) if run.waits else None
        sent = host.arrival(r"^get gateway ")
        run.request = run.wait_end - int(run.waits[0].group(1)) / 1000 if run.waits else sent
        self.assertEqual(host.close(), 0)
        return run

    # The delay is the fixture server's, shared by every build folder on the
    # machine: a run of these scenarios elsewhere may change it under ours.
    # A warm-up that did not last as long as asked is such a run, and is tried again.
    ATTEMPTS = 4
    # How far apart two moments seen from here may be from the host's own:
    # the lines cross a pipe and a reader thread on a busy machine.
    SLACK = 0.5

    def test_wait_ends_when_the_warmup_is_over(self):
        # The wait starts with the first gateway request, some time after the
        # warm-up started: a second or so, or several on a machine that runs
        # the host emulated. Each run measures that lead, and the next one's
        # handshake delay is set so that the warm-up ends 0.75 s into the wait.
        delay, overhead = 1.8, 0.0
        seen = []
        for _ in range(self.ATTEMPTS + 1):
            run = self.run_with_handshake_delay(delay)
            if run.code not in (0, 28) or run.warmup_ms < min(delay, 3.0) * 1000:
                continue  # not the delay we set
            lead = run.request - run.warmup_start
            seen.append("delay %.1f s: warm-up %d ms, request %.1f s after its start, %s"
                        % (delay, run.warmup_ms, lead, run.waits[0].group(2) if run.waits else "no wait"))
            print(seen[-1], file=sys.stderr)
            if run.code == 0:
                overhead = run.warmup_ms / 1000 - delay
            if not run.waits:
                # The warm-up was over when the request came; one still running must be waited for.
                self.assertGreater(run.request, run.warmup_end - self.SLACK,
                                   "the gateway request went out during the warm-up without waiting")
            elif run.waits[0].group(2) == "lam nong da xong":
                self.assertEqual(len(run.waits), 1)
                self.assertLessEqual(int(run.waits[0].group(1)), run.warmup_ms)
                self.assertLess(run.warmup_end, run.wait_end + self.SLACK, "the wait ended before the warm-up")
                if int(run.waits[0].group(1)) < 1500:
                    return
                # Seen over in the frame that reached the limit (1506 ms, say):
                # the warm-up ended at the limit itself, too close to tell the
                # two ends apart. The next run aims earlier.
            else:
                self.assertEqual(run.waits[0].group(2), "HET HAN, luong lam nong chua xong")
                self.assertGreater(run.warmup_end, run.wait_end - self.SLACK,
                                   "the wait ran out although the warm-up had ended")
            delay = max(0.5, lead + 0.75 - overhead)
        self.skipTest("the warm-up's end never fell inside the wait on this machine: " + "; ".join(seen))

    def test_wait_gives_up_after_1500_ms_and_a_stalled_warmup_ends_by_its_timeout(self):
        # The stalled warm-up ends by its 3 s connect time-out, so the wait
        # can reach its limit only when the first request comes within 1.5 s
        # of the warm-up's start; a busy machine may take longer to get there.
        slow_starts, leads = 0, []
        for _ in range(self.ATTEMPTS):
            run = self.run_with_handshake_delay(6)
            warmup_ms, code, waits = run.warmup_ms, run.code, run.waits
            if code != 28 and warmup_ms < 3000:
                continue  # the handshake was not held as asked
            if not waits:
                # The request came once the warm-up had ended: nothing was left to wait for.
                self.assertGreater(run.request, run.warmup_end - self.SLACK,
                                   "the gateway request went out during the warm-up without waiting")
                slow_starts += 1
                leads.append("%.1f s" % (run.request - run.warmup_start))
                continue
            self.assertEqual(len(waits), 1)
            if waits[0].group(2) == "lam nong da xong" and warmup_ms - int(waits[0].group(1)) > 1400:
                slow_starts += 1
                leads.append("%.1f s" % (run.request - run.warmup_start))
                continue
            self.assertEqual(waits[0].group(2), "HET HAN, luong lam nong chua xong")
            self.assertGreaterEqual(int(waits[0].group(1)), 1500)
            self.assertLess(int(waits[0].group(1)), 2500)
            self.assertEqual(code, 28, "the 3 s connect time-out, TLS handshake included")
            # libcurl counts its time-outs in whole milliseconds, with the
            # microseconds' difference cut toward zero, and a time left of
            # exactly 0 counts as over: it may give up up to 1 ms before 3 s.
            self.assertGreaterEqual(warmup_ms, 2999)
            # Well before the 5 s that bound the whole warm-up: the 3 s connect
            # time-out ended it, not the total one.
            self.assertLess(warmup_ms, 4000)
            return
        if slow_starts:
            self.skipTest("the first gateway request came more than 1.5 s after the warm-up started, %d times (%s)"
                          % (slow_starts, ", ".join(leads)))
        self.fail("the fixture server never held the handshake for the whole run")


if __name__ == "__main__":
    fixtures.require_server()
    names = [("TlsWaitScenarios." if a.startswith("test_wait") else "UpdateControllerScenarios.") + a
             for a in sys.argv[1:]]
    hostrun.run_cases(names)
