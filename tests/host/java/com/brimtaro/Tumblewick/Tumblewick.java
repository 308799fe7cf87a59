package com.brimtaro.Tumblewick;

import harness.HostCalls;

// The game's activity, as far as the game calls it: static methods that record the call.
public class Tumblewick {
    private static final Tumblewick instance = new Tumblewick();

    public static Tumblewick getInstance() {
        HostCalls.record("getInstance");
        return instance;
    }

    public static Tumblewick showMore() {
        HostCalls.record("showMore");
        return instance;
    }

    public static Tumblewick hideMore() {
        HostCalls.record("hideMore");
        return instance;
    }

    public static Tumblewick mainScreenTrue() {
        HostCalls.record("mainScreenTrue");
        return instance;
    }

    public static Tumblewick mainScreenFalse() {
        HostCalls.record("mainScreenFalse");
        return null;
    }
}
