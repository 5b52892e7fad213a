package com.skypaw.engine;

/** The engine's player: holds the running activity, which the plug-ins take as their context. */
public final class GamePlayer {
    /** Set by the game when its bridge starts; null before that and after it ends. */
    public static volatile GameActivity currentActivity;

    private GamePlayer() {}
}
