package com.skypaw.engine;

import java.io.IOException;

/**
 * The running game as the plug-ins see it: its package name, the store's site, the data
 * folder's files (by bare name, through the game's own file handling), the link opener, the
 * clock of its analytics and its log. Made by the game; its native methods are the game's.
 */
public final class GameActivity {
    public static final int INFO = 0;
    public static final int WARNING = 1;
    public static final int ERROR = 2;

    private final long host;
    private final String packageName;
    private final String storeSite;

    GameActivity(long host, String packageName, String storeSite) {
        this.host = host;
        this.packageName = packageName;
        this.storeSite = storeSite;
    }

    public String getPackageName() {
        return packageName;
    }

    public String getStoreSite() {
        return storeSite;
    }

    /** The whole file as text, or null when the folder holds no such name. */
    public String readFile(String name, int maxBytes) throws IOException {
        return readFile0(host, name, maxBytes);
    }

    /** Replaces the file whole: a crash leaves the old text or the new, never half of one. */
    public void writeFile(String name, String text) throws IOException {
        writeFile0(host, name, text);
    }

    /** Appends text; a file past rotateBytes first moves to rotatedName. */
    public void appendLine(String name, String text, String rotatedName, long rotateBytes)
            throws IOException {
        appendLine0(host, name, text, rotatedName, rotateBytes);
    }

    /** Takes the lock file for this process: a handle for unlock, or 0 when another holds it. */
    public long tryLock(String name) throws IOException {
        return tryLock0(host, name);
    }

    public void unlock(long lock) {
        unlock0(host, lock);
    }

    public boolean openLink(String link) {
        return openLink0(host, link);
    }

    /** The time written on analytics lines. */
    public String wallTime() {
        return wallTime0(host);
    }

    public void log(int level, String line) {
        log0(host, level, line);
    }

    private static native String readFile0(long host, String name, int maxBytes)
            throws IOException;

    private static native void writeFile0(long host, String name, String text) throws IOException;

    private static native void appendLine0(
            long host, String name, String text, String rotatedName, long rotateBytes)
            throws IOException;

    private static native long tryLock0(long host, String name) throws IOException;

    private static native void unlock0(long host, long lock);

    private static native boolean openLink0(long host, String link);

    private static native String wallTime0(long host);

    private static native void log0(long host, int level, String line);
}
