// Addresses of records inside the interface.
export const datasetHref = (id: number) => `/bases/detail?id=${id}`;
