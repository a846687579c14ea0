#pragma once

#include <dlfcn.h>

/** Lets tests outside a JUCE application open windows under a bare X server.

    JUCE installs its own forgiving X error handler only for standalone applications; in a
    plug-in's code the default handler stays, and it ends the process on the first error a
    window-manager-less server reports (BadAtom for an unknown window-manager property).
    This installs a handler that ignores errors, once, for the rest of the process, in the
    libX11 that JUCE itself loads at run time. Without libX11 it does nothing.
*/
inline void tolerateXErrors()
{
    static const bool installed = []
    {
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

        auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);

        if (library == nullptr)
            return false;

        auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler"));

        if (setErrorHandler == nullptr)
            return false;

        setErrorHandler ([] (void*, void*) { return 0; });
        return true;
    }();

    (void) installed;
}
