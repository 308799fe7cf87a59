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
// (finds it true, stores false), "third" (finds it false), "no-activity" (a host
// without the game's activity class) and "shapes" (the surface takes the shapes of the
// phones and tablets children hold, and taps land where the frame shows the controls).
public final class HostHarness {
    private static final int FRAME_W = 640, FRAME_H = 960;
    private static final int KEYCODE_BACK = 4;
    private static final String FLAG = "isAdColonyAdAvailable";
    // The window of points the game lays over every frame.
    private static final float WIN_W = 320, WIN_H = 480;
    // 2:3, 16:9, 20:9 twice, 3:4, 16:10.
    private static final int[][] SHAPES = {{640, 960}, {1080, 1920}, {1080, 2400}, {1440, 3200}, {1536, 2048}, {1200, 1920}};

    // The surface's current size: where design and window points land.
    private static int frameW = FRAME_W, frameH = FRAME_H;

    private final List<String> failures = new ArrayList<>();
    // Every "host" event the game recorded, and every call the Java side saw.
    private final List<String> nativeHostCalls = new ArrayList<>();
    private final List<String> javaHostCalls = new ArrayList<>();
    private final List<String> logLines = new ArrayList<>();

    public static void main(String[] args) throws Exception {
        if (args.length != 4) {
            System.err.println("usage: HostHarness LIBRARY FILES_DIR ASSETS_DIR first|second|third|no-activity|shapes");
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
            case "shapes": h.shapes(); break;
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

    // Phase selection on each shape in turn, the surface changing under it: the view the
    // dump reports, a tap in a margin that reaches nothing, and taps at the centre pixels
    // of the back arrow (to character selection) and of the patient (back again).
    private void shapes() throws Exception {
        TwRenderer.nativeInit(FRAME_W, FRAME_H);
        frames(30);
        tap(dump(), "SplashActivity/play_picture");
        tap(until("HelloWorld", 120), "HelloWorld/play_button");
        tap(until("SelectionView", 60), "SelectionView/patient_faces[0]");
        Map<String, Object> d = until("Phase_Select");
        for (int i = 0; i < SHAPES.length; i++) {
            int w = SHAPES[i][0], h = SHAPES[i][1];
            String shape = w + "x" + h;
            // One shape comes as a surface made again, the others as a surface resized.
            if (i == 3) TwRenderer.nativeInit(w, h);
            else TwRenderer.nativeOnSurfaceChanged(w, h);
            frameW = w;
            frameH = h;
            frames(1);
            d = dump();
            checkView(d, shape);

            float[] fit = fit();
            if (fit[1] > 0 || fit[2] > 0) {
                // Beside the back arrow, in the middle of the band the margin is.
                float[] arrow = centre(d, "Phase_Select/back_button");
                float x = fit[1] > 0 ? fit[1] / 2 : arrow[0], y = fit[2] > 0 ? fit[2] / 2 : arrow[1];
                Object scale = path(node(d, "Phase_Select/back_button"), "scale_x");
                touch(x, y);
                frames(20);
                d = dump();
                check("Phase_Select".equals(d.get("scene")) && d.get("transition") == null,
                      shape + ": a tap in the margin changed the screen to " + d.get("scene"));
                check(scale != null && scale.equals(path(node(d, "Phase_Select/back_button"), "scale_x")),
                      shape + ": a tap in the margin pressed the back arrow");
                double tx = num(path(d, "state", "touch_point.x")), ty = num(path(d, "state", "touch_point.y"));
                check(tx < 0 || tx > WIN_W || ty < 0 || ty > WIN_H,
                      shape + ": the margin tap reached the screen inside the window, at " + tx + "," + ty);
            }
            tap(d, "Phase_Select/back_button");
            d = until("SelectionView", 60);
            check("SelectionView".equals(d.get("scene")), shape + ": the back arrow did not lead to character selection");
            tap(d, "SelectionView/patient_faces[0]");
            d = until("Phase_Select");
            check("Phase_Select".equals(d.get("scene")), shape + ": the patient did not lead to phase selection");
        }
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

    // The window laid over the surface: the largest scale at which all of it fits, centred.
    // {pixels per point, left margin, top margin}.
    private static float[] fit() {
        float scale = Math.min(frameW / WIN_W, frameH / WIN_H);
        return new float[] {scale, (frameW - WIN_W * scale) / 2, (frameH - WIN_H * scale) / 2};
    }

    // Window points (origin bottom-left) to the surface's pixels (origin top-left).
    private static float[] toPixels(float x, float y) {
        float[] f = fit();
        return new float[] {x * f[0] + f[1], (WIN_H - y) * f[0] + f[2]};
    }

    // Design space (768 x 1024, origin bottom-left) to the surface's pixels.
    private static float[] pixels(float x, float y) {
        return toPixels(x * WIN_W / 768f, y * WIN_H / 1024f);
    }

    // The surface pixel at the centre of a node's box.
    @SuppressWarnings("unchecked")
    private float[] centre(Map<String, Object> d, String nodePath) {
        Map<String, Object> n = node(d, nodePath);
        if (n == null) {
            check(false, "no node " + nodePath + " on " + d.get("scene"));
            return new float[] {-1, -1};
        }
        List<Object> box = (List<Object>) n.get("world_box");
        return toPixels((float) (num(box.get(0)) + num(box.get(2)) / 2), (float) (num(box.get(1)) + num(box.get(3)) / 2));
    }

    @SuppressWarnings("unchecked")
    private static Map<String, Object> node(Map<String, Object> d, String nodePath) {
        for (Object o : (List<Object>) d.get("nodes")) {
            Map<String, Object> n = (Map<String, Object>) o;
            if (nodePath.equals(n.get("path"))) return n;
        }
        return null;
    }

    private static void touch(float x, float y) {
        TwRenderer.nativeTouchesBegin(0, x, y);
        frames(1);
        TwRenderer.nativeTouchesEnd(0, x, y);
    }

    private void tap(Map<String, Object> d, String nodePath) {
        float[] at = centre(d, nodePath);
        touch(at[0], at[1]);
    }

    // Frames until `scene` is up with no transition running (at most ten seconds), then
    // `settle` more for the screen's own entry (its buttons flying in) to end.
    private Map<String, Object> until(String scene, int settle) {
        until(scene);
        frames(settle);
        return dump();
    }

    private Map<String, Object> until(String scene) {
        Map<String, Object> d = dump();
        for (int k = 0; k < 600 && !(scene.equals(d.get("scene")) && d.get("transition") == null); k++) {
            frames(1);
            d = dump();
        }
        return d;
    }

    // The dump's view is the surface and the window points the fit shows on it.
    @SuppressWarnings("unchecked")
    private void checkView(Map<String, Object> d, String shape) {
        List<Object> frame = (List<Object>) path(d, "view", "frame");
        List<Object> visible = (List<Object>) path(d, "view", "visible");
        if (frame == null || visible == null || frame.size() != 2 || visible.size() != 4) {
            check(false, shape + ": the dump has no view: " + d.get("view"));
            return;
        }
        check(num(frame.get(0)) == frameW && num(frame.get(1)) == frameH, shape + ": the view's frame is " + frame);
        float[] f = fit();
        double[] want = {-f[1] / f[0], -f[2] / f[0], WIN_W + f[1] / f[0], WIN_H + f[2] / f[0]};
        for (int k = 0; k < 4; k++)
            check(Math.abs(num(visible.get(k)) - want[k]) < 1e-3, shape + ": the view shows " + visible);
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
