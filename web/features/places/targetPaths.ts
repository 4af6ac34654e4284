export const detailPath = (id: number) => `/collect/detail?id=${id}`;
