// @vitest-environment node
import { describe, expect, it } from "vitest";
import { otherPhones } from "./contacts";

describe("place card", () => {
  it("lists other phones once, without the place's own mobile", () => {
    expect(
      otherPhones({
        org_phone: "8 (495) 111-22-33",
        phones: ["+7 495 111-22-33", "", "+7 900 000-00-01", "112", " 112 ", "+7 812 000-00-00"],
        org_mobile: "+79000000001",
      }),
    ).toEqual(["8 (495) 111-22-33", "112", "+7 812 000-00-00"]);
  });
});
