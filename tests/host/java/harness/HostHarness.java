package harness;

import com.brimtaro.Tumblewick.TumblewickBridge;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import org.twengine.lib.TwHelper;
import org.twengine.lib.TwMessageBridge;
import org.twengine.lib.TwRenderer;

// Plays the Android host against the game's native library: launches it, drives the
// splash, sends squeeze requests and video-ad callbacks from a Java thread of its own and
// checks what the game asked of the host, in order, and the stored ad flag.
//
//   java -cp CLASSES harness.HostHarness LIBRARY FILES_DIR ASSETS_DIR STAGE
//
// STAGE is one run of the process: "first" (ends with the ad flag stored true), "second"
// (finds it true, stores false), "third" (finds it false) and "no-activity" (a host
// without the game's activity class).
public final class HostHarness {
    private static final int FRAME_W = 640, FRAME_H = 960;
    private static final int KEYCODE_BACK = 4;
    private static final String FLAG = "isAdColonyAdAvailable";

    private final List<String> failures = new ArrayList<>();
    // Every "host" event the game recorded, and every call the Java side saw.
    private final List<String> nativeHostCalls = new ArrayList<>();
    private final List<String> javaHostCalls = new ArrayList<>();
    private final List<String> logLines = new ArrayList<>();

    public static void main(String[] args) throws Exception {
        if (args.length != 4) {
            System.err.println("usage: HostHarness LIBRARY FILES_DIR ASSETS_DIR first|second|third|no-activity");
            System.exit(2);
        }
        System.load(args[0]);
        HostHarness h = new HostHarness();
        TwHelper.nativeSetPaths(args[1], args[2]);
        TwHelper.nativeSetInspection(true);
        // The simulated clock: every frame is exactly 1/60 s, however fast the harness runs.
        TwHelper.nativeSetFixedFrameTime(1.0 / 60);
        switch (args[3]) {
            case "first": h.first(); break;
            case "second": h.second(); break;
            case "third": h.third(); break;
            case "no-activity": h.noActivity(); break;
            default: System.err.println("unknown stage " + args[3]); System.exit(2);
        }
        TwHelper.nativeShutdown();
        if (!h.failures.isEmpty()) {
            for (String f : h.failures) System.err.println("FAILED [" + args[3] + "]: " + f);
            System.exit(1);
        }
        System.out.println("harness stage " + args[3] + ": passed");
    }

    // --- the stages ------------------------------------------------------------

    private void first() throws Exception {
        TwRenderer.nativeInit(FRAME_W, FRAME_H);
        frames(2);
        Map<String, Object> d = dump();
        check("SplashActivity".equals(d.get("scene")), "the splash is the first scene, not " + d.get("scene"));
        check(num(path(d, "globals", "all_sound")) == 3, "all_sound starts at 3");
        check(num(path(d, "globals", "all_character")) == 1, "all_character starts at 1");
        check(num(path(d, "volumes", "music")) == 0.5, "the launch sets the music volume to 0.5");
        check(Boolean.FALSE.equals(path(d, "music", "playing")), "the splash is silent");

        // The squeeze request is handed over, not applied on the host's thread.
        fromHostThread(() -> TumblewickBridge.ScaleMyView("90"));
        d = dump();
        check(num(path(d, "globals", "ScalePixels")) == 100, "the request waits for the main thread");
        frames(1);
        d = dump();
        check(num(path(d, "globals", "ScalePixels")) == 91, "\"90\" gives ScalePixels 91");
        check(Boolean.FALSE.equals(path(d, "globals", "IsScaleWithAnimation")), "the splash took the request");
        check(logLines.contains("90 View Scale"), "the request is logged");

        String[][] bad = {{"abc", "0"}, {"", "0"}, {"-5", "-5"}, {" 42x", "42"}, {"99999999999", "2147483647"}};
        for (String[] c : bad) {
            fromHostThread(() -> TumblewickBridge.ScaleMyView(c[0]));
            frames(1);
            dump();
            check(logLines.contains(c[1] + " View Scale"), "\"" + c[0] + "\" is read as " + c[1]);
        }
        fromHostThread(() -> TumblewickBridge.ScaleMyView("99"));
        frames(40);
        d = dump();
        check(num(path(d, "globals", "ScalePixels")) == 100, "\"99\" is unsqueezed");

        // A touch that ends on the play picture starts the game.
        float[] play = pixels(398, 236);
        TwRenderer.nativeTouchesBegin(0, play[0], play[1]);
        frames(1);
        TwRenderer.nativeTouchesEnd(0, play[0], play[1]);
        frames(2);
        d = dump();
        check(logLines.contains("method called"), "the play picture was hit");
        check("BGM.mp3".equals(path(d, "music", "file")), "the music is BGM.mp3");
        check(Boolean.TRUE.equals(path(d, "music", "loop")), "the music loops");
        check(num(path(d, "volumes", "music")) == 0.2, "the music plays at 0.2");
        String title = String.valueOf(d.get("scene"));
        check(!"SplashActivity".equals(title), "the splash was replaced");

        // The back key on the first screens goes to the host.
        dump();
        javaHostCalls.addAll(HostCalls.take());
        check(TwRenderer.nativeKeyDown(KEYCODE_BACK), "the engine takes the back key");
        frames(1);
        d = dump();
        List<String> back = HostCalls.take();
        javaHostCalls.addAll(back);
        check(back.contains("getInstance"), "the back key calls getInstance: " + back);
        check(title.equals(d.get("scene")), "the back key leaves the scene in place");

        // Background and foreground.
        TwRenderer.nativeOnPause();
        d = dump();
        check(Boolean.FALSE.equals(path(d, "music", "playing")), "the music pauses in the background");
        TwRenderer.nativeOnResume();
        frames(1);
        d = dump();
        check(Boolean.TRUE.equals(path(d, "music", "playing")), "the music resumes in the foreground");

        // The surface made again: state restored, scene untouched.
        TwRenderer.nativeInit(FRAME_W, FRAME_H);
        frames(1);
        d = dump();
        check(logContains("created again"), "the lost-context path ran");
        check(title.equals(d.get("scene")), "the scene survives a lost context");

        // Junk through the message bridge is logged and dropped.
        fromHostThread(() -> TwMessageBridge.nativeReceive("this is not json"));
        frames(1);
        dump();

        fromHostThread(TumblewickBridge::isAdColonyAdAvailable);
        d = dump();
        check(!Boolean.TRUE.equals(path(d, "settings", FLAG)), "the ad flag waits for the main thread");
        frames(1);
        d = dump();
        check(Boolean.TRUE.equals(path(d, "settings", FLAG)), "the ad flag is stored true");
        List<String> box = HostCalls.take();
        javaHostCalls.addAll(box);
        check(box.contains("showDialog:AdColony ad Available|AdColony ad Available"), "the message box: " + box);

        checkCallsMatch();
        System.out.println("host calls, in order: " + javaHostCalls);
        check(javaHostCalls.size() > 0 && javaHostCalls.get(0).equals("hideMore"),
              "the splash's creation hides the more-apps button first: " + javaHostCalls);
    }

    private void second() throws Exception {
        TwRenderer.nativeInit(FRAME_W, FRAME_H);
        frames(1);
        Map<String, Object> d = dump();
        check(Boolean.TRUE.equals(path(d, "settings", FLAG)), "the ad flag survived the restart as true");
        fromHostThread(TumblewickBridge::AdColonyVideoShown);
        frames(1);
        d = dump();
        check(Boolean.FALSE.equals(path(d, "settings", FLAG)), "the ad flag is stored false");
        List<String> box = HostCalls.take();
        check(box.contains("showDialog:AdColony Video Compelte|AdColony Video Compelte"), "the message box: " + box);
    }

    private void third() throws Exception {
        TwRenderer.nativeInit(FRAME_W, FRAME_H);
        frames(1);
        Map<String, Object> d = dump();
        check(Boolean.FALSE.equals(path(d, "settings", FLAG)), "the ad flag survived the restart as false");
    }

    private void noActivity() throws Exception {
        TwRenderer.nativeInit(FRAME_W, FRAME_H);
        frames(1);
        dump();
        check(!HostCalls.take().contains("hideMore"), "no activity class, no call");
        check(logContains("Tumblewick not found"), "the missing class is logged");
        float[] play = pixels(398, 236);
        TwRenderer.nativeTouchesBegin(0, play[0], play[1]);
        frames(1);
        TwRenderer.nativeTouchesEnd(0, play[0], play[1]);
        frames(2);
        Map<String, Object> d = dump();
        check(logLines.contains("method called"), "the game plays on without the activity class");
        check(!"SplashActivity".equals(d.get("scene")), "the splash was replaced");
        check(TwRenderer.nativeKeyDown(KEYCODE_BACK), "the back key is taken");
        frames(1);
        dump();
        check(logLines.contains("Back Key Click"), "the back key's log lines come whether or not the host answers");
    }

    // --- helpers ---------------------------------------------------------------

    private void check(boolean ok, String what) {
        if (!ok) failures.add(what);
    }

    private static void frames(int n) {
        for (int k = 0; k < n; k++) TwRenderer.nativeRender();
    }

    // As a device host does: the call comes from a thread of the host's own.
    private static void fromHostThread(Runnable call) throws InterruptedException {
        Thread t = new Thread(call, "host-callback");
        t.start();
        t.join();
    }

    // Design space (768 x 1024, origin bottom-left) to the frame's pixels (origin top-left).
    private static float[] pixels(float x, float y) {
        float px = x * 320f / 768f, py = y * 480f / 1024f;
        float scale = Math.max(FRAME_W / 320f, FRAME_H / 480f);
        return new float[] {px * scale, FRAME_H - py * scale};
    }

    @SuppressWarnings("unchecked")
    private Map<String, Object> dump() {
        Map<String, Object> d = (Map<String, Object>) Json.parse(TwHelper.nativeDump());
        for (Object o : (List<Object>) d.get("events")) {
            Map<String, Object> e = (Map<String, Object>) o;
            if ("host".equals(e.get("kind"))) {
                nativeHostCalls.add(e.get("call") + (Boolean.TRUE.equals(e.get("found")) ? "" : "(missing)"));
            } else if ("log".equals(e.get("kind"))) {
                logLines.add(String.valueOf(e.get("text")));
            }
        }
        return d;
    }

    @SuppressWarnings("unchecked")
    private static Object path(Map<String, Object> m, String... keys) {
        Object cur = m;
        for (String k : keys) {
            if (!(cur instanceof Map)) return null;
            cur = ((Map<String, Object>) cur).get(k);
        }
        return cur;
    }

    private static double num(Object o) {
        return o instanceof Double ? (Double) o : Double.NaN;
    }

    private boolean logContains(String part) {
        for (String l : logLines)
            if (l.contains(part)) return true;
        return false;
    }

    // What the game says it called and what the host saw are the same calls in the same
    // order, and every lookup was found.
    private void checkCallsMatch() {
        javaHostCalls.addAll(HostCalls.take());
        List<String> seen = new ArrayList<>();
        for (String c : javaHostCalls) seen.add(c.contains(":") ? c.substring(0, c.indexOf(':')) : c);
        check(seen.equals(nativeHostCalls), "host calls in order: game " + nativeHostCalls + " host " + seen);
    }
}
