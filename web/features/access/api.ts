import { apiPost } from "../../lib/apiClient";
import { getAs, pathSegment, postAs } from "../../lib/apiEndpoints";

// The access keys: the list, issuing one to a person and switching one off.

export const listAccessKeys = () => getAs("accessKeys", "/access-keys");

export const createAccessKey = (name: string) => postAs("issuedAccessKey", "/access-keys", { name });

export const revokeAccessKey = (id: number) => apiPost<unknown>(`/access-keys/${pathSegment(id)}/revoke`);
