package com.brightquill.gameplugins.googleanalytics;

import com.skypaw.engine.GameActivity;
import com.skypaw.engine.JsonText;
import java.io.IOException;

/**
 * The analytics manager on the desktop: one JSON line per event or page view, appended to
 * analytics.jsonl in the data folder; past 1 MiB the file moves to analytics.1.jsonl.
 */
public final class GoogleAnalyticsManager {
    static final String FILE = "analytics.jsonl";
    static final String ROTATED_FILE = "analytics.1.jsonl";
    static final long ROTATE_BYTES = 1024 * 1024;

    private static GoogleAnalyticsManager instance;

    private final GameActivity activity;
    private int linesWritten;

    private GoogleAnalyticsManager(GameActivity activity) {
        this.activity = activity;
    }

    public static synchronized GoogleAnalyticsManager getInstance(
            GameActivity activity, String trackingKey) {
        if (activity == null) throw new NullPointerException("no activity");
        if (trackingKey == null || trackingKey.isEmpty()) {
            throw new IllegalArgumentException("empty tracking key");
        }
        if (instance == null || instance.activity != activity) {
            instance = new GoogleAnalyticsManager(activity);
        }
        return instance;
    }

    public static synchronized GoogleAnalyticsManager instance() {
        return instance;
    }

    public void logEvent(String category, String action, String label, long value)
            throws IOException {
        append("\"type\":\"event\",\"category\":" + JsonText.quote(category) + ",\"action\":"
                + JsonText.quote(action) + ",\"label\":" + JsonText.quote(label) + ",\"value\":"
                + value);
    }

    public void logPageView(String page) throws IOException {
        append("\"type\":\"page_view\",\"page\":" + JsonText.quote(page));
    }

    /** Every line is on disk as soon as it is logged; nothing waits to be sent. */
    public void dispatch() {}

    public synchronized int linesWritten() {
        return linesWritten;
    }

    private synchronized void append(String fields) throws IOException {
        String line = "{\"time\":" + JsonText.quote(activity.wallTime()) + "," + fields + "}\n";
        activity.appendLine(FILE, line, ROTATED_FILE, ROTATE_BYTES);
        linesWritten++;
    }
}
