// The staff routes.

export const staffHref = {
  console: "/staff",
  archive: "/staff/archive",
  caller: (id: number) => `/staff/detail?id=${id}`,
};
