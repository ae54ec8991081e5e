/* global __API_BASE_URL__ */

/** Base URL of the account service, fixed when the front end is built. */
export const API_BASE_URL = __API_BASE_URL__;
