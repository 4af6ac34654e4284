// @ts-check
// The demo's access key and the shell's settings for a signed-in window, as the page tests give
// them to the fake shell.

export const key = "akv_Q7wLm2Xp9RtVb4Kd8NcZ3Hy6Fj5Gs1Ae0Uo7Ti2Wr4Ek9M";
export const baseUrl = "https://control.tesmara.invalid/";
export const signedIn = { settings_get: { value: { baseUrl, hasToken: true } }, updates_pending: { value: null } };
