#pragma once

// For a program with windows, called once after TQxArresto::Installa: a stop
// request (SIGINT, SIGTERM, SIGHUP) closes the program as its close button
// would. The open dialogs are cancelled first (the login among them), then every
// window closes and the event loop ends, also where closing the last window
// would not end it (a program with a tray icon). A run in progress stops at its
// next row or step (TQxArresto::Controlla), and the suite's window interaction
// opens no new dialog once a stop was requested.
void QxChiudiAllArresto();
